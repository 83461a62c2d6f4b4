// The update check: the gate, the panel's states, its buttons and its drag,
// against a scripted update server on 127.0.0.1.
#include "../net/testserver.h"
#include "net/httpclient.h"
#include "net/internetdetect.h"
#include "testsupport.h"
#include "windowtest.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"
#include "ui/settings/tform3.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace carnetix;
using namespace carnetix::test;
using S = TestServer;

namespace {

// Builds the four-line file the server hands out. The version is the line at index 1, counted from
// 0 and written without its dot: "13" is shown to the user as 1.3.
QByteArray updateFile(const QByteArray &line1)
{
    return "Carnetix\r\n" + line1 + "\r\nhttp://127.0.0.1/c13.zip\r\nc13.zip\r\n";
}

} // namespace

// Each test scripts the server, runs one or more checks through the menu action and then reads the
// panel. A check keeps the event loop running and returns only when it has ended, so anything that
// must happen during it is hooked up beforehand.
class TestUpdate : public WindowTest {
    Q_OBJECT

public:
    // With both options set, the main window is open before each test, its update host points at
    // m_server and the connection is reported as up.
    TestUpdate() : WindowTest({.openFirst = true, .updateServer = true}) {}

private:
    // Scripts one complete reply followed by closing the connection. It replaces the script set
    // before, so it is called ahead of each check that should get an answer.
    void answer(const QByteArray &body) { m_server->script = {S::send(S::reply(body)), S::close()}; }
    // Starts the check as the menu does. It returns once the request is over, which is why the
    // tests can read the result on the next line.
    void check() { control<QAction>(form1(), "Update1")->trigger(); }
    // Runs fn once the running request has been answered by the server's
    // connection (the panel reads "Connected...").
    void whenConnected(std::function<void()> fn)
    {
        // The timer fires inside the event loop that check() runs, so this must be called before
        // check(). If the label does not get there in ten seconds, the macro records a failure and
        // leaves the lambda, and fn is not run.
        QTimer::singleShot(0, this, [this, fn] {
            QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("Connected..."), 10000);
            fn();
        });
    }
    void setClientSize(int width, int height)
    {
        // Smaller than the controls allow, as a user's saved size can be.
        form1().layout()->setSizeConstraint(QLayout::SetNoConstraint);
        // The minimum size would otherwise stop the resize below at the smallest size the controls
        // accept.
        form1().setMinimumSize(0, 0);
        // The height asked for is that of the central widget alone, so the space above it is
        // added. If that space were 20 pixels, a client height of 110 would need a window 130
        // high.
        form1().resize(width, height + form1().centralWidget()->y());
        // Waits for the new size to take effect, since the panel's position depends on it.
        QTRY_COMPARE(form1().height() - form1().centralWidget()->y(), height);
        QTRY_COMPARE(form1().width(), width);
    }
    // Sends a handmade mouse event straight to Label3. The point is relative to the label, and the
    // label travels with the panel, so repeating the same point moves the panel by the same
    // distance again.
    void drag(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        // Follows Qt's rule for held buttons: a press includes the button just pressed, a move
        // reports what is still down, and a release no longer includes the button let go.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
            : type == QEvent::MouseMove ? Qt::MouseButtons(m_held) : Qt::MouseButtons(button);
        if (type == QEvent::MouseButtonPress)
            m_held = button;
        if (type == QEvent::MouseButtonRelease)
            m_held = Qt::NoButton;
        // The global position is worked out anew for each event, because the label may have moved
        // since the last one.
        QMouseEvent e(type, at, control<QLabel>(form1(), "Label3")->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(control<QLabel>(form1(), "Label3"), &e);
    }
    // The button pressed last and not yet released; it lets a later move event report it as held.
    Qt::MouseButton m_held = Qt::NoButton;

private slots:

    void defaults()
    {
        // A window of its own, because the fixture has already given form1 another update host and
        // a connection.
        TForm1 form(m_dir->path());
        QCOMPARE(control<TInternetDetect>(form, "NetDetect")->Connected(), false);
        QCOMPARE(control<TInternetDetect>(form, "NetDetect")->IP(), QStringLiteral("127.0.0.1"));
        QCOMPARE(control<TInternetDetect>(form, "NetDetect")->CheckInterval(), 0);
        // The timer still has an interval of 1000 milliseconds while CheckInterval reads 0.
        QCOMPARE(control<TInternetDetect>(form, "NetDetect")->timer()->interval(), 1000);
        QCOMPARE(form.updateHost(), QStringLiteral(CARNETIX_UPDATE_HOST));
        QVERIFY(!control<QFrame>(form, "Panel6")->isVisible());
    }

    void gate_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("checkBox7");
        QTest::addColumn<bool>("runs");
        // Only this combination stops the check. With the box unchecked the connection is not
        // asked for, and with a connection the box makes no difference.
        QTest::newRow("not connected, checked") << false << true << false;
        QTest::newRow("not connected, unchecked") << false << false << true;
        QTest::newRow("connected, checked") << true << true << true;
        QTest::newRow("connected, unchecked") << true << false << true;
    }
    void gate()
    {
        QFETCH(bool, connected);
        QFETCH(bool, checkBox7);
        QFETCH(bool, runs);
        QVERIFY(control<QCheckBox>(*m_forms->form3, "CheckBox7")->isChecked());  // the default
        // The setting is on the settings window, while the check is started from the main window.
        control<QCheckBox>(*m_forms->form3, "CheckBox7")->setChecked(checkBox7);
        setConnected(connected);
        answer(updateFile("13"));
        check();
        // Counts what reached the server, so a refused check is known to have sent nothing, not
        // merely to have shown nothing.
        QCOMPARE(m_server->requests.size(), runs ? 1 : 0);
        QCOMPARE(control<QFrame>(form1(), "Panel6")->isVisible(), runs);
        QCOMPARE(m_dialogs->warnings, runs ? QStringList() : QStringList{form1().messages().notConnected});
        // Makes sure the comparison above was not between two empty texts.
        QVERIFY(!form1().messages().notConnected.isEmpty());
        if (runs)
            QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Download"));
    }

    // The warning is the real box with one OK.
    void gateWarningBox()
    {
        setConnected(false);
        Dialogs::setCurrent(nullptr);
        QString text;
        // Set up before check(), which blocks while the box is open; the lambda runs in the box's
        // own event loop.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The text is copied while the box exists and compared after it has closed.
            text = box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->buttons().size(), 1);
            QTest::keyClick(box, Qt::Key_Return);
        });
        check();
        Dialogs::setCurrent(m_dialogs.get());
        QCOMPARE(text, form1().messages().notConnected);
        QCOMPARE(m_server->requests.size(), 0);
        QVERIFY(!control<QFrame>(form1(), "Panel6")->isVisible());
    }

    void versions_data()
    {
        QTest::addColumn<QByteArray>("line1");
        QTest::addColumn<QString>("label6");
        QTest::addColumn<QString>("button1");
        const QString latest = QStringLiteral("You have the latest version [1.2] There are no updates");
        // The program's own version is 1.2, compared as 12. An equal or lower number counts as the
        // latest.
        QTest::newRow("12, our own") << QByteArray("12") << latest << "Ok. Close";
        QTest::newRow("13") << QByteArray("13") << "Latest version is 1.3" << "Download";
        // The number is compared whole, 130 against 12, but the label shows only its first two
        // characters with a dot between them, giving 1.3.
        QTest::newRow("130") << QByteArray("130") << "Latest version is 1.3" << "Download";
        QTest::newRow("11") << QByteArray("11") << latest << "Ok. Close";
        // Shows that the comparison is between numbers: as text, "9" would sort after "12" and
        // look newer.
        QTest::newRow("9") << QByteArray("9") << latest << "Ok. Close";
    }
    void versions()
    {
        QFETCH(QByteArray, line1);
        QFETCH(QString, label6);
        QFETCH(QString, button1);
        answer(updateFile(line1));
        check();
        QCOMPARE(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("Version recieved!"));
        QCOMPARE(control<QLabel>(form1(), "Label6")->text(), label6);
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), button1);
        // The casts give the list a single pointer type, which a range-for over a braced list
        // needs.
        for (QWidget *c : {(QWidget *)control<QFrame>(form1(), "Panel6"), (QWidget *)control<QLabel>(form1(), "Label5"), (QWidget *)control<QLabel>(form1(), "Label6"),
                           (QWidget *)control<QPushButton>(form1(), "Button2")})
            QVERIFY(c->isVisible());
        QCOMPARE(control<QLabel>(form1(), "Label5")->text(), QStringLiteral("Current version: 1.2"));
        // Four lines, each ended by CR LF; the last line end does not add an empty fifth.
        QCOMPARE(form1().updateInfo().size(), std::size_t(4));
        QCOMPARE(QByteArray(form1().updateInfo().at(1).data(), form1().updateInfo().at(1).size()), line1);
        QVERIFY(m_dialogs->errors.isEmpty());
        // value(0) gives an empty request if none arrived, so the next check fails with a message
        // and does not index past the end.
        const QByteArray request = m_server->requests.value(0);
        QVERIFY2(request.startsWith("GET /update.txt HTTP/1.0\r\n"), request.constData());

        // Either button hides the panel and the result's controls.
        QTest::mouseClick(control<QPushButton>(form1(), "Button2"), Qt::LeftButton);
        // isHidden() looks at the widget's own state. A child of a hidden panel is not visible
        // either, but it is hidden only if it was hidden itself, which is what the next check
        // relies on.
        for (QWidget *c : {(QWidget *)control<QFrame>(form1(), "Panel6"), (QWidget *)control<QLabel>(form1(), "Label5"), (QWidget *)control<QLabel>(form1(), "Label6"),
                           (QWidget *)control<QPushButton>(form1(), "Button2")})
            QVERIFY(c->isHidden());
    }

    void centring_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("at");
        // The panel is 121 high, so its top is (282 - 121) / 2 = 80, with the half dropped.
        QTest::newRow("designed") << QSize(662, 282) << QPoint(230, 80);
        // A window lower than the panel gives (110 - 121) / 2 = -5, rounded towards zero. The
        // panel then sticks out equally at top and bottom and is not pushed down to 0.
        QTest::newRow("low") << QSize(662, 110) << QPoint(230, -5);
    }
    void centring()
    {
        QFETCH(QSize, client);
        QFETCH(QPoint, at);
        // The size is set first because the position is worked out when the check shows the panel.
        setClientSize(client.width(), client.height());
        answer(updateFile("13"));
        check();
        QCOMPARE(control<QFrame>(form1(), "Panel6")->pos(), at);
    }

    // Name lookup and connection show on the panel, in that order.
    void progressTexts()
    {
        // A host name in place of an address, so that there is a lookup to report.
        form1().setUpdateHost(QStringLiteral("localhost:%1").arg(m_server->port()));
        answer(updateFile("13"));
        QStringList seen;
        // Qt calls slots in the order they were connected, so this reads the label after the slots
        // connected earlier have set it.
        connect(control<HttpClient>(form1(), "HTTP"), &HttpClient::hostResolved, this, [&] { seen << control<QLabel>(form1(), "Label4")->text(); });
        connect(control<HttpClient>(form1(), "HTTP"), &HttpClient::connected, this, [&] {
            seen << control<QLabel>(form1(), "Label4")->text() << control<QPushButton>(form1(), "Button1")->text();
        });
        check();
        QCOMPARE(seen, QStringList({"Host resolved...", "Connected...", "Cancel"}));
    }

    void hostNotFoundKeepsUpdateInfo()
    {
        // A successful check first, so that there is earlier update information to keep.
        answer(updateFile("13"));
        check();
        QTest::mouseClick(control<QPushButton>(form1(), "Button2"), Qt::LeftButton);
        // The .invalid ending is reserved and never resolves, so the failure does not depend on
        // the network.
        form1().setUpdateHost(QStringLiteral("no-such-host.invalid"));
        check();
        QCOMPARE(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("ERROR! Host not found. Retry"));
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Close"));
        QVERIFY(control<QFrame>(form1(), "Panel6")->isVisible());
        // Still the version from the first check: a failed lookup does not clear what was received
        // before.
        QCOMPARE(QByteArray(form1().updateInfo().at(1).data(), 2), QByteArray("13"));
        // The failure is told on the panel alone, with neither an error box nor a warning.
        QVERIFY(m_dialogs->errors.isEmpty());
        QVERIFY(m_dialogs->warnings.isEmpty());
        QTest::mouseClick(control<QPushButton>(form1(), "Button1"), Qt::LeftButton);
        QVERIFY(control<QFrame>(form1(), "Panel6")->isHidden());
    }

    // A server that never answers: "Connected..." until Cancel, which hides
    // the panel at once and shows no box; the abort does not reach the next check.
    void cancelNeverAnswering()
    {
        bool hiddenAtOnce = false;
        QString during;
        // No script has been set, so the server takes the connection and stays silent.
        whenConnected([&] {
            // Gives the check time to change by itself; the text read next must still be the
            // waiting one.
            QTest::qWait(300);
            during = control<QLabel>(form1(), "Label4")->text() + QLatin1Char('|') + control<QPushButton>(form1(), "Button1")->text();
            QTest::mouseClick(control<QPushButton>(form1(), "Button1"), Qt::LeftButton);
            // Read straight after the click, while check() is still running, so the panel is known
            // to disappear without waiting for the request to end.
            hiddenAtOnce = control<QFrame>(form1(), "Panel6")->isHidden();
        });
        check();
        QCOMPARE(during, QStringLiteral("Connected...|Cancel"));
        QVERIFY(hiddenAtOnce);
        QVERIFY(control<QFrame>(form1(), "Panel6")->isHidden());
        // Cancelling leaves the same text on the hidden panel as a failed lookup does.
        QCOMPARE(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("ERROR! Host not found. Retry"));
        QVERIFY(m_dialogs->errors.isEmpty());
        // The client must be free again, or the check below would be refused as a second one.
        QVERIFY(!control<HttpClient>(form1(), "HTTP")->busy());

        answer(updateFile("13"));
        check();
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Download"));
    }

    // Replies the check cannot read: the error box, the panel left in view.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("label6");
        QTest::addColumn<int>("lines");
        // The version is taken from the second line whatever it holds. Its first two characters,
        // "<" and "h", have gone into the label with a dot between them before the number is read,
        // so the label changes even though the check fails.
        QTest::newRow("error page") << QByteArray("<html>\n<head>404</head></html>\n")
                                    << "'<head>404</head></html>' is not a valid integer value."
                                    << "Latest version is <.h" << 2;
        // An empty line has no characters to show, so no dot is added either. The text between the
        // quotes in the message is empty.
        QTest::newRow("empty line 1") << QByteArray("x\r\n\r\nurl\r\nname\r\n")
                                      << "'' is not a valid integer value." << "Latest version is " << 4;
        // Line 1 is plain decimal: the phone book's other number forms are errors here.
        QTest::newRow("hex with $") << QByteArray("x\r\n$D\r\nurl\r\nname\r\n")
                                    << "'$D' is not a valid integer value." << "Latest version is $.D" << 4;
        QTest::newRow("hex with 0x") << QByteArray("x\r\n0xD\r\nurl\r\nname\r\n")
                                     << "'0xD' is not a valid integer value." << "Latest version is 0.x" << 4;
        QTest::newRow("plus sign") << QByteArray("x\r\n+13\r\nurl\r\nname\r\n")
                                   << "'+13' is not a valid integer value." << "Latest version is +.1" << 4;
        // The blank counts as the first character, which is why two spaces stand before ".1" in
        // the label.
        QTest::newRow("blank before") << QByteArray("x\r\n 13\r\nurl\r\nname\r\n")
                                      << "' 13' is not a valid integer value." << "Latest version is  .1" << 4;
        // There is no line at index 1, so the check fails before the version label is written and
        // the label keeps its starting text.
        QTest::newRow("one line") << QByteArray("only\r\n") << "List index out of bounds (1)"
                                  << "Latest version:" << 1;
        // With no lines at all the error is the same, because the line at index 1 is the first one
        // asked for.
        QTest::newRow("empty body") << QByteArray() << "List index out of bounds (1)"
                                    << "Latest version:" << 0;
    }
    void malformed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, label6);
        QFETCH(int, lines);
        answer(body);
        check();
        // Comparing the whole list also shows that there was exactly one error box.
        QCOMPARE(m_dialogs->errors, QStringList{error});
        QCOMPARE(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("Version recieved!"));
        QCOMPARE(control<QLabel>(form1(), "Label6")->text(), label6);
        // The check stopped before giving the button a text for its result, so the one from the
        // running request is still there.
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Cancel"));
        QVERIFY(control<QLabel>(form1(), "Label6")->isVisible());
        QVERIFY(control<QPushButton>(form1(), "Button2")->isVisible());
        // The lines received are kept even when they cannot be understood.
        QCOMPARE(form1().updateInfo().size(), std::size_t(lines));

        // "Cancel" finds nothing running; the next check is not disturbed.
        QTest::mouseClick(control<QPushButton>(form1(), "Button1"), Qt::LeftButton);
        QVERIFY(control<QFrame>(form1(), "Panel6")->isHidden());
        answer(updateFile("13"));
        check();
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Download"));
    }

    // The real error box shows a server's error page as the text it is.
    void errorBoxShowsTheReplyAsWritten()
    {
        m_dialogs.reset();  // the real boxes
        answer("<html>\n<head><title>404</title></head>\n");
        ShownBox shown;
        whenMessageBox(shown, QMessageBox::Ok);
        check();
        // Read as rich text, the tags would be taken as markup and vanish from the message; plain
        // text shows them as characters.
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.text, QStringLiteral("'<head><title>404</title></head>' is not a valid integer value."));
        QCOMPARE(control<QLabel>(form1(), "Label6")->textFormat(), Qt::PlainText);
        QCOMPARE(control<QLabel>(form1(), "Label6")->text(), QStringLiteral("Latest version is <.h"));
    }

    // In a font wider than the design's, the panel widens so that no text is
    // cut, and stays centred.
    void panelTextsAreNeverCut_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("design size") << 11;
        QTest::newRow("wide font") << 18;
    }
    void panelTextsAreNeverCut()
    {
        QFETCH(int, pixels);
        QFont font = control<QFrame>(form1(), "Panel6")->font();
        font.setPixelSize(pixels);
        // Set on the panel so that its labels and buttons inherit it, and before the check, which
        // fits the panel to its texts.
        control<QFrame>(form1(), "Panel6")->setFont(font);
        // Version 12 leads to the longest result text, the one most likely to be cut.
        answer(updateFile("12"));
        check();
        QCOMPARE(control<QLabel>(form1(), "Label6")->text(), QStringLiteral("You have the latest version [1.2] There are no updates"));
        const QRect inside = control<QFrame>(form1(), "Panel6")->rect();
        for (QLabel *l : {control<QLabel>(form1(), "Label4"), control<QLabel>(form1(), "Label5"), control<QLabel>(form1(), "Label6")}) {
            // Compares the width the text needs in the label's own font with the room inside the
            // label.
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width(),
                     qPrintable(l->text()));
            QVERIFY(inside.contains(l->geometry()));
        }
        for (QWidget *b : {(QWidget *)control<QPushButton>(form1(), "Button1"), (QWidget *)control<QPushButton>(form1(), "Button2")})
            QVERIFY(inside.contains(b->geometry()));
        const int centre = control<QFrame>(form1(), "Panel6")->x() + control<QFrame>(form1(), "Panel6")->width() / 2;
        // Halving whole numbers may lose half a pixel on either side, so a difference of one is
        // accepted.
        QVERIFY(qAbs(centre - form1().width() / 2) <= 1);
    }

    // A check started while a result shows: centred again, status reset, the
    // result's controls still in view until the new result.
    void restartWhileResultShows()
    {
        answer(updateFile("13"));
        check();
        // Away from the centre, so that x() > 3 during the next check proves the panel was centred
        // again.
        control<QFrame>(form1(), "Panel6")->move(3, 4);
        // Sends the header, then waits for release() before the body. The check thus stays in its
        // connected state while the controls are read.
        m_server->script = {S::send("HTTP/1.0 200 OK\r\n\r\n"), S::hold(), S::send(updateFile("11")), S::close()};
        QStringList during;
        connect(control<HttpClient>(form1(), "HTTP"), &HttpClient::connected, this, [&] {
            during << control<QLabel>(form1(), "Label4")->text() << control<QPushButton>(form1(), "Button1")->text()
                   << QString::number(control<QLabel>(form1(), "Label5")->isVisible() && control<QLabel>(form1(), "Label6")->isVisible() && control<QPushButton>(form1(), "Button2")->isVisible())
                   << QString::number(control<QFrame>(form1(), "Panel6")->x() > 3);
            // The reply is held until this call; without it the check would wait for its body.
            m_server->release();
        });
        check();
        QCOMPARE(during, QStringList({"Connected...", "Cancel", "1", "1"}));
        // The new reply says 11, so the button has changed from the earlier "Download": the second
        // result has replaced the first.
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Ok. Close"));
    }

    // A second check while one runs is refused quietly; the first goes on.
    void secondCheckRefused()
    {
        // Held after the header, so the first check is sure to be running when the second is
        // started.
        m_server->script = {S::send("HTTP/1.0 200 OK\r\n\r\n"), S::hold(), S::send(updateFile("13")), S::close()};
        whenConnected([&] {
            // Runs inside the first check's event loop. It has to return at once, because the
            // reply is let go only on the next line.
            check();
            m_server->release();
        });
        check();
        // One request in all: the refused check did not open a connection of its own.
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Download"));
        QVERIFY(m_dialogs->errors.isEmpty());
    }

    void dragging()
    {
        // The drag limits depend on the window's size; the numbers below are for 662 by 282.
        setClientSize(662, 282);
        // Shown directly, without a check, so that nothing else positions the panel.
        control<QFrame>(form1(), "Panel6")->show();
        control<QFrame>(form1(), "Panel6")->move(10, 50);
        const QPoint grab(50, 8);

        // Another button does not drag.
        drag(QEvent::MouseButtonPress, Qt::RightButton, grab);
        drag(QEvent::MouseMove, Qt::NoButton, grab + QPoint(30, 20));
        QCOMPARE(control<QFrame>(form1(), "Panel6")->pos(), QPoint(10, 50));
        // Lets go of the right button, so that m_held is empty before the left-button drag begins.
        drag(QEvent::MouseButtonRelease, Qt::RightButton, grab);

        // To the left by 4 a step: 10, 6, 2, then one step past 1, then no more.
        drag(QEvent::MouseButtonPress, Qt::LeftButton, grab);
        QList<int> lefts;
        for (int i = 0; i < 5; ++i) {
            // Each move is four pixels left of the grab point, measured from where the label now
            // is. At x = 2 the step is still allowed and gives -2; from there a further step left
            // is refused.
            drag(QEvent::MouseMove, Qt::NoButton, grab - QPoint(4, 0));
            lefts << control<QFrame>(form1(), "Panel6")->x();
        }
        QCOMPARE(lefts, QList<int>({6, 2, -2, -2, -2}));
        // Down and right follow the mouse within the bounds.
        drag(QEvent::MouseMove, Qt::NoButton, grab + QPoint(100, 30));
        // Starting from (-2, 50), the move by (100, 30) gives (98, 80). Being past the left bound
        // does not stop a move back to the right.
        QCOMPARE(control<QFrame>(form1(), "Panel6")->pos(), QPoint(98, 80));
        // The limit is tested on the position before each step: 130 is below 161, so the panel may
        // go on to 180, and the third step then leaves it there.
        for (int i = 0; i < 3; ++i)
            drag(QEvent::MouseMove, Qt::NoButton, grab + QPoint(0, 50));
        QCOMPARE(control<QFrame>(form1(), "Panel6")->y(), 180);  // 80, 130, 180: past 282 - 121 once, then no more
        drag(QEvent::MouseButtonRelease, Qt::LeftButton, grab);
        // The button is up again, so this move must leave the panel where it is.
        drag(QEvent::MouseMove, Qt::NoButton, grab + QPoint(20, 0));
        QCOMPARE(control<QFrame>(form1(), "Panel6")->pos(), QPoint(98, 180));
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
