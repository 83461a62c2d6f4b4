// The settings dialog and the three "Setari" items that open it.
#include "core/phonelist.h"
#include "windowtest.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"
#include "ui/settings/tform3.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// A caption as shown: the access key's mark only underlines its letter.
QString shown(QString caption)
{
    // Removes each ampersand not followed by another one, so "&Inchide" gives "Inchide", while a
    // doubled "&&" keeps one, as it would on screen.
    return caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The text a control shows: caption of a button or box, contents of an edit.
QString textOf(QWidget *w)
{
    // The base class covers push buttons, check boxes and radio buttons in a single cast.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return shown(b->text());
    if (auto *l = qobject_cast<QLabel *>(w))
        return shown(l->text());
    // Contents of an edit are data, where an ampersand is an ordinary character, so they skip
    // shown().
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    // A null string compares equal to an empty one, so a row expecting "" also fits a widget with
    // no text of its own.
    return {};
}

} // namespace

// Tests of layout and defaults build a TForm3 of their own, which needs no main window. Tests of
// the menu items go through open() and m_forms->form3, the one dialog object that lives on between
// openings, so values set in one opening can be read in the next or after it is closed.
class TestTForm3 : public WindowTest {
    Q_OBJECT

private:
    // Opens the dialog through a menu item, runs inside on the real modal
    // window, then presses "Inchide".
    void openWith(QAction *item, const std::function<void(TForm3 *)> &inside)
    {
        bool reached = false;
        // Must be queued before the trigger below, which does not return while the modal dialog is
        // open. The dialog's own event loop then runs this function.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
            reached = dialog == m_forms->form3.get();
            if (!dialog)
                return;
            inside(dialog);
            // Ends the modal loop, so that trigger() can return. A failed check inside the
            // callback normally returns from the callback only, so this click still follows and
            // the test does not hang.
            QTest::mouseClick(control<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
        });
        item->trigger();
        QVERIFY(reached);
        QVERIFY(!m_forms->form3->isVisible());
    }

private slots:
    void window()
    {
        TForm3 f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Configurare program"));
        QCOMPARE(f.size(), QSize(362, 295));
        // Equal limits mean the user cannot resize the dialog.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(f.font().pixelSize(), 11);
        QCOMPARE(control<QTabWidget>(f, "Pages")->geometry(), QRect(0, 0, 362, 257));
        QCOMPARE(control<QPushButton>(f, "Button1")->text(), QStringLiteral("&Inchide"));
        QCOMPARE(control<QPushButton>(f, "Button1")->geometry(), QRect(280, 264, 75, 25));
        QCOMPARE(control<QTabWidget>(f, "Pages")->count(), 3);
        const QStringList captions = {"Setari generale", "Setari internet", "Setari interfata"};
        const QList<QWidget *> pages = {control<QWidget>(f, "Tab1"), control<QWidget>(f, "Tab2"), control<QWidget>(f, "TabSheet1")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(shown(control<QTabWidget>(f, "Pages")->tabText(i)), captions[i]);
            // Ties the order of the tabs to the object names; the page numbers used by the menu
            // tests below rest on this order.
            QCOMPARE(control<QTabWidget>(f, "Pages")->widget(i), pages[i]);
        }
        QCOMPARE(control<QTabWidget>(f, "Pages")->currentIndex(), 0);
    }

    // A page of another part of the program (sync) with a long caption:
    // the dialog widens so that no tab is cut or scrolled away.
    void pageAddedShowsEveryTab()
    {
        TForm3 f;
        f.setPageCaption(new QWidget, QStringLiteral("Sincronizare cu un server"));
        f.show();
        // The tab rectangles are measured only once the window is really shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *pages = control<QTabWidget>(f, "Pages");
        QCOMPARE(pages->count(), 4);
        for (int i = 0; i < pages->count(); ++i)
            QVERIFY2(pages->tabBar()->tabRect(i).right() < pages->width(), qPrintable(pages->tabText(i)));
        // The tab widget still spans the whole dialog after the widening, as it does at the normal
        // width of 362.
        QCOMPARE(pages->width(), f.width());
        QCOMPARE(f.minimumSize(), f.maximumSize());
        // QRect::right() is x + width - 1, so the button at 280 with width 75 ends at 354 in the
        // normal dialog. The gap of 362 - 354 = 8 must stay the same, which means that the button
        // moves along with the right edge.
        QCOMPARE(f.width() - control<QPushButton>(f, "Button1")->geometry().right(), 362 - 354);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("checked");  // -1: not a check or radio
        QTest::addColumn<QRect>("geometry");  // an empty size: sized to its text
        // The geometry is relative to the parent named in the row. Edit1 at (16, 40) in GroupBox1,
        // itself at (8, 144), therefore stands at (24, 184) on Tab1.
        auto row = [](const char *name, const char *parent, const char *text, int checked, QRect g) {
            QTest::newRow(name) << name << parent << QString::fromLatin1(text) << checked << g;
        };
        row("CheckBox1", "Tab1", "Creeaza fisier de backup la inchidere", 1, {16, 10, 209, 17});
        row("GroupBox1", "Tab1", "Selectare limba", -1, {8, 144, 337, 73});
        row("Label1", "GroupBox1", "Locatie fisiere dictionar", -1, {8, 18, 0, 0});
        row("Edit1", "GroupBox1", ".\\Lang", -1, {16, 40, 249, 21});
        row("Button2", "GroupBox1", "Select", -1, {270, 38, 59, 25});
        row("CheckBox2", "Tab2", "Foloseste proxy server pentru download", 0, {16, 8, 209, 17});
        // Only drawn around the proxy fields: they are children of Tab2, not of Bevel1, so their
        // positions count from the page.
        row("Bevel1", "Tab2", "", -1, {8, 16, 337, 49});
        row("Label3", "Tab2", "Adresa Proxy:", -1, {24, 34, 0, 0});
        row("Edit2", "Tab2", "", -1, {104, 32, 137, 21});
        row("Label4", "Tab2", "Port", -1, {256, 34, 0, 0});
        row("Edit3", "Tab2", "", -1, {288, 32, 33, 21});
        row("Label5", "Tab2", "HTTP Port: (def. 80)", -1, {16, 98, 0, 0});
        row("Edit4", "Tab2", "80", -1, {120, 96, 33, 21});
        row("Label2", "Tab2", "Timeout (sec.)", -1, {200, 98, 0, 0});
        row("Edit5", "Tab2", "30", -1, {272, 96, 49, 21});
        row("CheckBox7", "Tab2", "Verifica daca exista conexiune la internet la conectare", 1,
            {16, 72, 313, 17});
        row("GroupBox2", "TabSheet1", "Lista principala", -1, {8, 8, 337, 89});
        row("CheckBox3", "GroupBox2", "Linii de demarcatie", 1, {8, 16, 121, 17});
        row("CheckBox4", "GroupBox2", "Iconite", 1, {8, 40, 97, 17});
        row("CheckBox5", "GroupBox2", "Selectare rand intreg", 1, {8, 64, 129, 17});
        row("CheckBox6", "GroupBox2", "Hot track", 0, {144, 16, 97, 17});
        row("RadioButton1", "GroupBox2", "Vedere lista", 1, {176, 40, 113, 17});
        row("RadioButton2", "GroupBox2", "Vedere iconite mari", 0, {176, 64, 121, 17});
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(int, checked);
        QFETCH(QRect, geometry);
        TForm3 f;
        auto *w = f.findChild<QWidget *>(name);
        QVERIFY(w);
        // findChild() searches all levels, so finding the name does not yet prove that the control
        // sits in the right container.
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(textOf(w), text);
        // Rows with -1 are skipped, as the cast gives null for labels, edits and boxes.
        if (checked >= 0)
            QCOMPARE(qobject_cast<QAbstractButton *>(w)->isChecked(), checked == 1);
        // Check boxes with nothing to their right may grow to show their caption.
        if (QStringList{"CheckBox1", "CheckBox2", "CheckBox7"}.contains(name)) {
            QCOMPARE(w->pos(), geometry.topLeft());
            QCOMPARE(w->height(), geometry.height());
            QVERIFY(w->width() >= geometry.width());
            // 345 is the right edge of the boxes on the pages (8 + 337). A check box at x = 16 may
            // thus take up to 329 pixels; it must show its whole caption unless that needs more.
            QVERIFY(w->width() >= qMin(w->sizeHint().width(), 345 - geometry.x()));
            // right() is the last pixel inside, so x + width may reach 345 but not pass it.
            QVERIFY(w->geometry().right() < 345);
        } else if (geometry.isEmpty()) {
            // The width of such a label depends on the font in use, so only its position is fixed
            // and its text must fit.
            QCOMPARE(w->pos(), geometry.topLeft());
            QVERIFY(w->width() >= w->sizeHint().width());
        } else {
            QCOMPARE(w->geometry(), geometry);
        }
    }

    void tabOrderOnEachPage_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("general") << QStringList{"CheckBox1", "Edit1", "Button2"};
        // CheckBox7 comes last although it stands above Edit4 and Edit5 on the page: the order is
        // not the one seen from top to bottom.
        QTest::newRow("internet") << QStringList{"CheckBox2", "Edit2", "Edit3", "Edit4", "Edit5", "CheckBox7"};
        QTest::newRow("interface") << QStringList{"CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6",
                                                  "RadioButton1", "RadioButton2"};
    }

    void tabOrderOnEachPage()
    {
        QFETCH(QStringList, order);
        TForm3 f;
        // Compares neighbours, so six names give five checks. What follows the last control of a
        // page is left open.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget *from = f.findChild<QWidget *>(order[i]);
            QWidget *next = from->nextInFocusChain();
            // The focus chain also holds labels and containers. Those that take no focus, and the
            // pages or boxes around the starting control, are passed over to reach the next real
            // stop.
            while (next->focusPolicy() == Qt::NoFocus || next->isAncestorOf(from))
                next = next->nextInFocusChain();
            QCOMPARE(next->objectName(), order[i + 1]);
        }
    }

    void radioButtonsClearEachOther()
    {
        TForm3 f;
        control<QRadioButton>(f, "RadioButton2")->click();
        QVERIFY(control<QRadioButton>(f, "RadioButton2")->isChecked());
        // RadioButton1 starts checked, so this shows that the click on the other one cleared it.
        QVERIFY(!control<QRadioButton>(f, "RadioButton1")->isChecked());
        control<QRadioButton>(f, "RadioButton1")->click();
        QVERIFY(!control<QRadioButton>(f, "RadioButton2")->isChecked());
    }

    void eachItemOpensItsPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("page");
        QTest::newRow("Setari program") << "Setariprogram1" << 0;
        QTest::newRow("Setari Internet") << "SetariInternet1" << 1;
        QTest::newRow("Setari interfata") << "Setariinterfata1" << 2;
    }

    void eachItemOpensItsPage()
    {
        QFETCH(QString, item);
        QFETCH(int, page);
        TForm1 &w = open();
        // Start from another page, so the item must really choose.
        control<QTabWidget>(*m_forms->form3, "Pages")->setCurrentIndex((page + 1) % 3);
        auto *action = w.findChild<QAction *>(item);
        QVERIFY(action);
        // No page has the number -1, so the comparison below fails if the callback never ran.
        int shown = -1;
        openWith(action, [&](TForm3 *d) { shown = control<QTabWidget>(*d, "Pages")->currentIndex(); });
        QCOMPARE(shown, page);
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void valuesLastForTheRunOnly()
    {
        TForm1 &w = open();
        openWith(control<QAction>(w, "Setariprogram1"), [](TForm3 *d) {
            // A check box reacts only on its box and caption, and the widget may be wider than
            // both. The click is therefore aimed 4 pixels from the left at half height instead of
            // at the centre.
            QTest::mouseClick(control<QCheckBox>(*d, "CheckBox1"), Qt::LeftButton, {}, QPoint(4, control<QCheckBox>(*d, "CheckBox1")->height() / 2));
            // Typing then replaces the default path instead of adding to it.
            control<QLineEdit>(*d, "Edit1")->selectAll();
            QTest::keyClicks(control<QLineEdit>(*d, "Edit1"), QStringLiteral("C:\\Limbi"));
        });
        openWith(control<QAction>(w, "SetariInternet1"), [](TForm3 *d) {
            QCOMPARE(control<QTabWidget>(*d, "Pages")->currentIndex(), 1);
            // What page 0 was given is still there.
            QVERIFY(!control<QCheckBox>(*d, "CheckBox1")->isChecked());
            QCOMPARE(control<QLineEdit>(*d, "Edit1")->text(), QStringLiteral("C:\\Limbi"));
            // CheckBox7 is on the page that this item has just opened, so it can take the focus
            // and the space key; it goes from checked to unchecked.
            control<QCheckBox>(*d, "CheckBox7")->setFocus();
            QTest::keyClick(control<QCheckBox>(*d, "CheckBox7"), Qt::Key_Space);
        });
        QVERIFY(!control<QCheckBox>(*m_forms->form3, "CheckBox7")->isChecked());
        // Closing by the close box keeps the values too.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        // openWith() would press "Inchide", so this opening is driven by hand: the close queued
        // just before runs inside the modal loop and ends it.
        control<QAction>(w, "Setariinterfata1")->trigger();
        QVERIFY(!control<QCheckBox>(*m_forms->form3, "CheckBox7")->isChecked());

        // Nothing of it reaches the phone book file.
        QVERIFY(w.close());
        // Read only after the main window has closed, so that whatever is written on closing is
        // included.
        const QByteArray saved = readAll(m_dir->filePath(QStringLiteral("zorbel.ini")));
        QVERIFY(!saved.contains("Limbi"));

        // A new run starts from the defaults.
        m_forms = std::make_unique<Forms>(m_dir->path());
        // Both check boxes were cleared in the run before, so finding them checked proves that
        // nothing was carried over.
        QVERIFY(control<QCheckBox>(*m_forms->form3, "CheckBox7")->isChecked());
        QVERIFY(control<QCheckBox>(*m_forms->form3, "CheckBox1")->isChecked());
        QCOMPARE(control<QLineEdit>(*m_forms->form3, "Edit1")->text(), QStringLiteral(".\\Lang"));
        QCOMPARE(control<QTabWidget>(*m_forms->form3, "Pages")->currentIndex(), 0);
    }

    void backupIsMadeWhateverCheckBox1Says()
    {
        // The file must exist before open(), with known bytes to compare the backup against.
        writeAll(m_dir->filePath(QStringLiteral("zorbel.ini")), Book().bytes());
        TForm1 &w = open();
        control<QCheckBox>(*m_forms->form3, "CheckBox1")->setChecked(false);
        w.list()->appendEntries({TPhoneEntry{{"New", "", "", "", "", ""}}});  // a save with something to write
        control<QAction>(w, "Acum1")->trigger();
        // The backup equals the empty book, without the entry "New": it holds the file as it was
        // before this save.
        QCOMPARE(readAll(m_dir->filePath(QStringLiteral("zorbel.ini.bak"))), Book().bytes());
    }

    void selectDoesNothing()
    {
        TForm3 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::mouseClick(control<QPushButton>(f, "Button2"), Qt::LeftButton);
        QVERIFY(f.isVisible());
        QCOMPARE(control<QLineEdit>(f, "Edit1")->text(), QStringLiteral(".\\Lang"));
        // No other modal window may have come up; the dialog itself is accepted, whether or not it
        // counts as modal when opened with show().
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &f);
    }
};

// Creates the QApplication that the widgets need, then runs the private slots, each one with a
// matching _data slot once per row.
QTEST_MAIN(TestTForm3)
#include "tst_tform3.moc"
