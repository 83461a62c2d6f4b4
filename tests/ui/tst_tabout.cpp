// The about box and the "Despre" command that opens it.
#include "windowtest.h"
#include "ui/about/tabout.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace carnetix;
using namespace carnetix::test;

// The tests reach the box in two ways. Looks, positions and placement are checked on a local
// Tabout that belongs to the test alone, while the "Despre" test opens the main window and uses
// the program's own box held by m_forms. Because the command blocks as long as the modal box is
// up, anything to be checked meanwhile is queued on a zero timer before the command is triggered.
class TestTabout : public WindowTest {
    Q_OBJECT

private:
    // Runs check on the modal window that the next command opens, then
    // presses its "Okey".
    static void onModal(std::function<void(QWidget *)> check)
    {
        // The timer can fire only once an event loop runs, which is the modal window's own loop,
        // so onModal must be called before the command. The lambda takes check by value because
        // onModal has returned by then.
        QTimer::singleShot(0, [check] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            // A QVERIFY that fails inside check returns from check alone, so the window is still
            // dismissed below and the blocked command can return.
            check(modal);
            // The box is left through its button so that the button's own path is tested; another
            // modal window, such as a message, is simply closed to end its loop.
            if (auto *about = qobject_cast<Tabout *>(modal))
                QTest::mouseClick(control<QPushButton>(*about, "Button1"), Qt::LeftButton);
            else
                modal->close();
        });
    }

private slots:
    void labelsAndButton_data()
    {
        // Values in a row follow the order of these columns, while the test fetches them by column
        // name. Label4 has no row; its text is checked in windowAndLook.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("Label1") << "Label1" << "Carnetix" << QPoint(16, 32);
        QTest::newRow("Label2") << "Label2" << "Programu asta se numeste simplu:" << QPoint(8, 8);
        QTest::newRow("Label3") << "Label3" << "v. 1.2" << QPoint(328, 38);
        QTest::newRow("Label5") << "Label5" << "" << QPoint(120, 96);
        QTest::newRow("Label6") << "Label6" << "www.vantro.ro" << QPoint(8, 112);
        QTest::newRow("Label7") << "Label7" << "4-07-2001" << QPoint(312, 72);
        QTest::newRow("Button1") << "Button1" << "Okey" << QPoint(328, 96);
    }

    void labelsAndButton()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, topLeft);
        Tabout about;
        // Looked up as a plain QWidget because a row may name a label or the button; the cast
        // below decides whose text() is read.
        QWidget *w = about.findChild<QWidget *>(name);
        QVERIFY(w);
        if (auto *l = qobject_cast<QLabel *>(w))
            QCOMPARE(l->text(), text);
        else
            QCOMPARE(qobject_cast<QPushButton *>(w)->text(), text);
        QCOMPARE(w->pos(), topLeft);
    }

    void windowAndLook()
    {
        Tabout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Despre programu asta"));
        QCOMPARE(about.size(), QSize(384, 130));
        // Equal minimum and maximum sizes mean that the user can't resize the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
        // windowType() leaves out hint bits such as stay-on-top, so an exact comparison works
        // here, where the hint above needs a bit test.
        QCOMPARE(about.windowType(), Qt::Tool);
        QCOMPARE(about.font().family(), QStringLiteral("Tahoma"));
        // pixelSize() gives -1 for a font set in points, so this and the sizes below also require
        // fonts set in pixels.
        QCOMPARE(about.font().pixelSize(), 11);

        QCOMPARE(control<QLabel>(about, "Label1")->font().pixelSize(), 29);
        QVERIFY(control<QLabel>(about, "Label1")->font().bold());
        QCOMPARE(control<QLabel>(about, "Label3")->font().pixelSize(), 12);
        QVERIFY(control<QLabel>(about, "Label3")->font().bold() && control<QLabel>(about, "Label3")->font().italic());
        QCOMPARE(control<QLabel>(about, "Label3")->size(), QSize(49, 25));
        QVERIFY(control<QLabel>(about, "Label3")->alignment() & Qt::AlignBottom);

        // The credit names the maker on one line.
        QVERIFY(control<QLabel>(about, "Label4")->text().contains(QStringLiteral("Vantro")));
        QVERIFY(!control<QLabel>(about, "Label4")->text().contains(QLatin1Char('\n')));

        // The web address is shown in the highlight colour and opens nothing.
        QCOMPARE(control<QLabel>(about, "Label6")->palette().color(QPalette::WindowText),
                 about.palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(control<QLabel>(about, "Label6")->textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(!control<QLabel>(about, "Label6")->openExternalLinks());

        // Only "Okey" takes the focus.
        const QList<QWidget *> children = about.findChildren<QWidget *>();
        // Both sides are booleans: true equals true for Button1, false equals false for the
        // labels. The search is recursive, so a nested child that took focus would fail too.
        for (QWidget *w : children)
            QCOMPARE(w->focusPolicy() != Qt::NoFocus, w == control<QPushButton>(about, "Button1"));
    }

    void labelsFollowAReplacedText()
    {
        Tabout about;
        // Taken before the text changes. The new width is read only after the box is exposed, so
        // it doesn't matter whether the label grows in setText() or on showing.
        const int before = control<QLabel>(about, "Label2")->width();
        control<QLabel>(about, "Label2")->setText(QStringLiteral("This program is simply called, in a much longer phrase:"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(control<QLabel>(about, "Label2")->width() > before);
        QVERIFY(control<QLabel>(about, "Label2")->width() >= control<QLabel>(about, "Label2")->sizeHint().width());
        QCOMPARE(control<QLabel>(about, "Label3")->size(), QSize(49, 25));  // the version keeps its size
    }

    void despreShowsItModallyAndOkeyClosesIt()
    {
        TForm1 &w = open();
        Tabout *about = m_forms->about.get();
        bool seen = false;
        // Capturing by reference is sound because trigger() doesn't return before the box is
        // closed, so about and seen outlive the check.
        onModal([&](QWidget *modal) {
            seen = modal == about;
            QVERIFY(about->isVisible());
            QCOMPARE(about->focusWidget(), control<QPushButton>(*about, "Button1"));
            // The main window takes no input meanwhile.
            QCOMPARE(QApplication::activeModalWidget(), about);
        });
        control<QAction>(w, "Despre1")->trigger();
        // Without this a timer that never ran would leave its checks undone and unnoticed.
        QVERIFY(seen);
        QVERIFY(!about->isVisible());
        QVERIFY(m_dialogs->errors.isEmpty());

        // The close box closes it as well, and it opens again.
        seen = false;
        // Queued directly, not through onModal, because this round must end with close() and not
        // with the button.
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget() == about;
            about->close();
        });
        control<QAction>(w, "Despre1")->trigger();
        QVERIFY(seen);
        QVERIFY(!about->isVisible());
    }

    void centredFirstThenWhereItWasLeft()
    {
        Tabout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() works in whole pixels and rounds, so a small difference is allowed.
        QVERIFY(qAbs(about.geometry().center().x() - area.center().x()) <= 2);
        QVERIFY(qAbs(about.geometry().center().y() - area.center().y()) <= 2);
        about.hide();
        about.move(area.topLeft() + QPoint(30, 40));
        // Read back after the move while the box is hidden. If showing centred the box every time,
        // the comparison at the end would find it away from this corner position.
        const QPoint moved = about.pos();
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.pos(), moved);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestTabout)
#include "tst_tabout.moc"
