// Update servers that misbehave, seen from the update panel and the download
// window: each ends in its usual state, timers keep ticking meanwhile, and
// Cancel ends any request that has not.
#include "../net/testserver.h"
#include "core/textlines.h"
#include "net/httpclient.h"
#include "net/internetdetect.h"
#include "testsupport.h"
#include "windowtest.h"
#include "ui/download/tdownform.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace carnetix;
using namespace carnetix::test;
using S = TestServer;
using Script = QList<S::Step>;

namespace {

const QByteArray UpdateBody = "Carnetix\r\n13\r\nhttp://127.0.0.1/c13.zip\r\nc13.zip\r\n";

// A header that never ends: lines of 1 KiB, a short pause between them.
Script endlessHeader(int lines)
{
    Script s{S::send("HTTP/1.0 200 OK\r\n")};
    for (int i = 0; i < lines; ++i)
        s << S::send("X-Pad-" + QByteArray::number(i) + ": " + QByteArray(1024, 'h') + "\r\n") << S::pause(1);
    return s;
}

// A body without a length that never ends, in pieces of 64 KiB.
Script endlessBody(int pieces)
{
    Script s{S::send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")};
    for (int i = 0; i < pieces; ++i)
        s << S::send(QByteArray(64 * 1024, 'b')) << S::pause(1);
    return s;
}

// The body one byte at a time (a short pause standing for the second).
Script bytewise(const QByteArray &head, const QByteArray &body)
{
    Script s{S::send(head)};
    for (char c : body)
        s << S::pause(8) << S::send(QByteArray(1, c));
    return s;
}

QByteArray withLength(const QByteArray &length)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n";
}

// Counts the ticks of a fast timer while it lives.
struct Ticks {
    static constexpr int Interval = 5;
    Ticks()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(Interval);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start();
    }
    // The server's script starts with this pause, a timer due well after the
    // first tick: a request cannot end before the ticker has fired once,
    // unless its wait leaves the timers alone.
    static Script afterPause(Script script)
    {
        script.prepend(S::pause(4 * Interval));
        return script;
    }
    bool kept() const { return count > 0; }
    QTimer timer;
    int count = 0;
};

// Presses the button as soon as the server's script waits at its hold and
// the client has taken in what came before it.
void pressWhenHeld(TestServer &server, QPushButton *button, bool &hiddenAtOnce, QWidget *window,
                   std::function<bool()> received = [] { return true; })
{
    auto *poll = new QTimer(&server);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&server, button, &hiddenAtOnce, window, poll, received] {
        if (!server.held() || !received())
            return;
        poll->deleteLater();
        QTest::mouseClick(button, Qt::LeftButton);
        hiddenAtOnce = window->isHidden();
    });
    poll->start();
}

} // namespace

class TestBadServer : public WindowTest {
    Q_OBJECT

public:
    TestBadServer() : WindowTest({.openFirst = true, .updateServer = true}) {}

private:
    TDownForm &down() { return *m_forms->down; }
    QString target() const { return programPath(QStringLiteral("saved.zip")); }
    TextLines info() const
    {
        const QByteArray text = "Carnetix\r\n13\r\n" + m_server->url().toLatin1() + "\r\nc13.zip\r\n";
        return TextLines::fromBytes(std::string(text.constData(), std::size_t(text.size())));
    }
    // A good check first, so that a failed one is seen to keep its result.
    void goodCheck()
    {
        m_server->script = {S::send(S::reply(UpdateBody)), S::close()};
        control<QAction>(form1(), "Update1")->trigger();
        QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Download"));
        QTest::mouseClick(control<QPushButton>(form1(), "Button2"), Qt::LeftButton);
        QVERIFY(control<QFrame>(form1(), "Panel6")->isHidden());
    }

    void initTest() override { m_dialogs->saveAnswer = target(); }

private slots:

    // The update panel: a reply that cannot be used reads as a failed check
    // (no box, the last update file kept); a bad length is no length.
    void updateReplies_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<bool>("received");
        QTest::newRow("endless header") << endlessHeader(100) << false;
        QTest::newRow("endless body") << endlessBody(20) << false;
        QTest::newRow("cut in the header")
            << Script{S::send("HTTP/1.0 200 OK\r\nContent-Le"), S::pause(20), S::close()} << false;
        QTest::newRow("cut in the body")
            << Script{S::send(withLength("48") + UpdateBody.left(20)), S::pause(20), S::reset()} << false;
        QTest::newRow("length larger than the body")
            << Script{S::send(withLength("1000") + UpdateBody), S::pause(20), S::close()} << false;
        QTest::newRow("length -5") << Script{S::send(withLength("-5") + UpdateBody), S::pause(20), S::close()}
                                   << true;
        QTest::newRow("length abc") << Script{S::send(withLength("abc") + UpdateBody), S::pause(20), S::close()}
                                    << true;
        Script slow = bytewise(withLength(QByteArray::number(UpdateBody.size())), UpdateBody);
        slow << S::close();
        QTest::newRow("one byte at a time") << slow << true;
    }
    void updateReplies()
    {
        QFETCH(Script, script);
        QFETCH(bool, received);
        goodCheck();
        const std::string before(form1().updateInfo().at(2));
        m_server->script = Ticks::afterPause(script);
        Ticks ticks;
        control<QAction>(form1(), "Update1")->trigger();
        QVERIFY(ticks.kept());
        QVERIFY(!control<HttpClient>(form1(), "HTTP")->busy());
        QVERIFY(control<QFrame>(form1(), "Panel6")->isVisible());
        QVERIFY(m_dialogs->errors.isEmpty());
        if (received) {
            QCOMPARE(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("Version recieved!"));
            QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Download"));
        } else {
            QCOMPARE(control<QLabel>(form1(), "Label4")->text(), QStringLiteral("ERROR! Host not found. Retry"));
            QCOMPARE(control<QPushButton>(form1(), "Button1")->text(), QStringLiteral("Close"));
            QCOMPARE(std::string(form1().updateInfo().at(2)), before);
        }
        QTest::mouseClick(received ? control<QPushButton>(form1(), "Button2") : control<QPushButton>(form1(), "Button1"), Qt::LeftButton);
        QVERIFY(control<QFrame>(form1(), "Panel6")->isHidden());
    }

    // Cancel while the server is still sending, whatever it sends.
    void cancelUpdate_data()
    {
        QTest::addColumn<Script>("script");
        QTest::newRow("endless header") << (endlessHeader(20) << S::hold());
        QTest::newRow("endless body") << (endlessBody(8) << S::hold());
        QTest::newRow("length larger than the body") << Script{S::send(withLength("1000") + UpdateBody), S::hold()};
        QTest::newRow("one byte at a time") << (bytewise(withLength("48"), UpdateBody.left(12)) << S::hold());
    }
    void cancelUpdate()
    {
        QFETCH(Script, script);
        m_server->script = Ticks::afterPause(script);
        bool hiddenAtOnce = false;
        pressWhenHeld(*m_server, control<QPushButton>(form1(), "Button1"), hiddenAtOnce, control<QFrame>(form1(), "Panel6"));
        Ticks ticks;
        control<QAction>(form1(), "Update1")->trigger();
        QVERIFY(hiddenAtOnce);
        QVERIFY(ticks.kept());
        QVERIFY(!control<HttpClient>(form1(), "HTTP")->busy());
        QVERIFY(m_dialogs->errors.isEmpty());
        // The next check is not disturbed.
        goodCheck();
    }

    // The download window: failures show the client's text and leave the
    // window in view with what came; a bad length is an unknown size.
    void downloads_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("file");   // "old": the file as it was, a failed download dropped
        QTest::addColumn<QString>("label3");
        QTest::newRow("endless header") << endlessHeader(100) << "The reply's header is too large." << QByteArray("old")
                                        << QString();  // cleared as the download starts
        QTest::newRow("cut in the body")
            << Script{S::send(withLength("800") + QByteArray(300, 'd')), S::pause(20), S::reset()}
            << "The connection to 127.0.0.1 broke after 300 of 800 bytes." << QByteArray("old")
            << "Downloaded: 300 bytes,  37 %";
        QTest::newRow("length larger than the body")
            << Script{S::send(withLength("800") + QByteArray(600, 'd')), S::pause(20), S::close()}
            << "The connection to 127.0.0.1 broke after 600 of 800 bytes." << QByteArray("old")
            << "Downloaded: 600 bytes,  75 %";
        QTest::newRow("length -5") << Script{S::send(withLength("-5") + "abcdef"), S::pause(20), S::close()}
                                   << QString() << QByteArray("abcdef") << "Downloaded: 6 bytes";
        QTest::newRow("length abc") << Script{S::send(withLength("abc") + "abcdef"), S::pause(20), S::close()}
                                    << QString() << QByteArray("abcdef") << "Downloaded: 6 bytes";
        Script slow = bytewise(withLength("20"), "0123456789abcdefghij");
        slow << S::close();
        QTest::newRow("one byte at a time") << slow << QString() << QByteArray("0123456789abcdefghij")
                                            << "Downloaded: 20 bytes,  100 %";
    }
    void downloads()
    {
        QFETCH(Script, script);
        QFETCH(QString, error);
        QFETCH(QByteArray, file);
        QFETCH(QString, label3);
        writeAll(target(), "old");
        m_server->script = Ticks::afterPause(script);
        Ticks ticks;
        down().open(info());
        QVERIFY(ticks.kept());
        QVERIFY(!control<HttpClient>(down(), "HTTP")->busy());
        QCOMPARE(m_dialogs->errors, error.isEmpty() ? QStringList() : QStringList{error});
        QVERIFY(down().isVisible());
        QCOMPARE(control<QLabel>(down(), "Label3")->text(), label3);
        QCOMPARE(readAll(target()), file);
        // "Cancel" then aborts nothing and hides the window.
        QTest::mouseClick(control<QPushButton>(down(), "Button1"), Qt::LeftButton);
        QVERIFY(down().isHidden());
        QCOMPARE(m_dialogs->errors.size(), error.isEmpty() ? 0 : 1);
    }

    // Cancel hides the window at once and reports the abort, whatever the
    // server sends; a file has no size limit, so an endless body runs until
    // then. What came is dropped and the old file of that name stays.
    void cancelDownload_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<qint64>("received");
        QTest::newRow("endless header") << (endlessHeader(20) << S::hold()) << qint64(-1);
        QTest::newRow("endless body") << (endlessBody(40) << S::hold()) << qint64(40 * 64 * 1024);
        QTest::newRow("length larger than the body")
            << Script{S::send(withLength("1000") + QByteArray(10, 'd')), S::hold()} << qint64(10);
        QTest::newRow("one byte at a time") << (bytewise(withLength("48"), "0123456789") << S::hold()) << qint64(10);
    }
    void cancelDownload()
    {
        QFETCH(Script, script);
        QFETCH(qint64, received);
        writeAll(target(), "old");
        m_server->script = Ticks::afterPause(script);
        bool hiddenAtOnce = false;
        pressWhenHeld(*m_server, control<QPushButton>(down(), "Button1"), hiddenAtOnce, &down(),
                      [this, received] { return received < 0 || control<HttpClient>(down(), "HTTP")->received() == received; });
        Ticks ticks;
        down().open(info());
        QVERIFY(hiddenAtOnce);
        QVERIFY(ticks.kept());
        QVERIFY(!control<HttpClient>(down(), "HTTP")->busy());
        QCOMPARE(m_dialogs->errors, QStringList{QStringLiteral("Transfer aborted by the user.")});
        if (received >= 0)
            QCOMPARE(control<HttpClient>(down(), "HTTP")->received(), received);
        QCOMPARE(readAll(target()), QByteArray("old"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target()).fileName()});
    }
};

QTEST_MAIN(TestBadServer)
#include "tst_badserver.moc"
