// One running copy per program folder: the lock, the request to come to the
// front with the files to open, a copy that does not answer, and the lock of
// a killed copy; with the class and with the real program started twice.
#include "testsupport.h"
#include "ui/instance/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// A lock left by a process that is gone, as a killed copy leaves it.
void leaveLockOfDeadProcess(const QString &path)
{
    // The child takes the lock in its own name and leaves through _exit, which runs no
    // destructors, so QLockFile never removes the file and the process id in it belongs to nobody
    // once the child is gone.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(path);
        lock.tryLock(0);
        ::_exit(0);  // no unlock: the file stays behind
    }
    // Waiting does two things: the lock file is surely written before the caller goes on, and the
    // child is reaped. An unreaped child would still count as an existing process, and its lock
    // would not look abandoned.
    int status = 0;
    ::waitpid(child, &status, 0);
}

bool listening(const QString &name)
{
    // The probe connects and hangs up without sending a byte, so it asks nothing of the copy it
    // finds. Callers poll it until a server of that name accepts.
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(1000);
}

} // namespace

// Most tests let several SingleInstance objects in one process stand for several copies; only the
// last starts real processes. Each test, and each data row, works in its own temporary folder, so
// locks from one cannot disturb another.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondClaim_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("expected");
        // The expected claim travels as an int, so the test casts the result of claim() the same
        // way before comparing.
        QTest::newRow("a copy runs on the folder") << "running" << int(SingleInstance::Claim::Raised);
        QTest::newRow("locked, nobody answers") << "locked" << int(SingleInstance::Claim::Busy);
        QTest::newRow("lock of a killed copy") << "dead" << int(SingleInstance::Claim::First);
        QTest::newRow("a copy runs on another book") << "other" << int(SingleInstance::Claim::First);
    }
    void secondClaim()
    {
        QFETCH(QString, before);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("other")));
        const QString book = dir.filePath(QStringLiteral("zorbel.ini"));
        // Only in the "other" row does the first copy get a different book; its lock is then a
        // different file, and the second claim must succeed beside it.
        SingleInstance first(before == QLatin1String("other") ? dir.filePath(QStringLiteral("other/zorbel.ini")) : book);
        // Constructing the QLockFile locks nothing yet. In the "locked" row it takes the lock for
        // this living process with no server behind it, which is what must give Busy. There and in
        // the "dead" row, first never claims and only supplies the path.
        QLockFile foreign(first.lockPath());
        if (before == QLatin1String("locked"))
            QVERIFY(foreign.tryLock(0));
        else if (before == QLatin1String("dead"))
            leaveLockOfDeadProcess(first.lockPath());
        else
            QCOMPARE(first.claim(), SingleInstance::Claim::First);
        // A spy records only what is emitted after it is made, so it has to stand before the
        // second claim.
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        SingleInstance second(book);
        QCOMPARE(int(second.claim()), expected);
        if (expected == int(SingleInstance::Claim::Raised))
            QTRY_COMPARE(raised.size(), 1);
        if (expected == int(SingleInstance::Claim::First)) {
            // The new first copy answers the next start in its turn.
            QVERIFY(listening(second.serverName()));
            SingleInstance third(book);
            QCOMPARE(third.claim(), SingleInstance::Claim::Raised);
        }
        // Checked in every row, whatever the claim returned. The canonical path is compared
        // because the temporary folder may itself be reached through a link.
        QVERIFY(second.busyMessage().contains(QFileInfo(dir.path()).canonicalFilePath()));
    }

    // A later start hands over the files it was given, whatever their names hold.
    void filesHandedOver_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("one") << QStringList{"/home/ana/contacts.vcf"};
        // Requests are lines of text, so a name with a line break, or one ending in "raise" and a
        // line break, would be cut or taken for a command if it were sent as it is.
        QTest::newRow("blanks, a line break, letters, a raise line")
            << QStringList{"/x/a b.vcf", "/x/line\nbreak.csv", "/x/\u021Bar\u0103.vcf", "/x/raise\n"};
    }

    void filesHandedOver()
    {
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("zorbel.ini"));
        SingleInstance first(book);
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(book);
        QCOMPARE(second.claim(files), SingleInstance::Claim::Raised);
        QTRY_COMPARE(raised.size(), 1);
        // The plain compare after waiting for the raise relies on the files being announced no
        // later than the raise. All files come in one signal, in order: four names still count as
        // 1, and an empty list emits nothing.
        QCOMPARE(opened.size(), files.isEmpty() ? 0 : 1);
        if (!files.isEmpty())
            QCOMPARE(opened[0][0].toStringList(), files);
    }

    // What any local peer may send: a request in pieces is put together;
    // names that are not absolute paths, and a request never ended, open
    // nothing.
    void requestsFromPeers_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("raises");
        // The line reads "open L2EudmNm" and a line break. The first row cuts it into "open", then
        // " L2EudmNm", the line break and "rai", then "se" and a line break, so both commands are
        // split across pieces.
        const QByteArray a = "open " + QByteArray("/a.vcf").toBase64() + "\n";
        QTest::newRow("in pieces") << QByteArrayList{a.left(4), a.mid(4) + "rai", "se\n"} << QStringList{"/a.vcf"} << true;
        QTest::newRow("relative path") << QByteArrayList{"open " + QByteArray("a.vcf").toBase64() + "\nraise\n"}
                                       << QStringList{} << true;
        // Neither argument is valid Base64. Such lines are dropped without costing the sender the
        // raise that follows them.
        QTest::newRow("not Base64") << QByteArrayList{"open /a.vcf\nopen !!\nraise\n"} << QStringList{} << true;
        // The open line itself is complete here; what is lacking is the raise that ends a request,
        // so the file must not be opened.
        QTest::newRow("never ended") << QByteArrayList{a} << QStringList{} << false;
        QTest::newRow("raise alone, as older copies ask") << QByteArrayList{"raise\n"} << QStringList{} << true;
    }

    void requestsFromPeers()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, files);
        QFETCH(bool, raises);
        QTemporaryDir dir;
        SingleInstance first(dir.filePath(QStringLiteral("zorbel.ini")));
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QLocalSocket peer;
        peer.connectToServer(first.serverName());
        QVERIFY(peer.waitForConnected(5000));
        for (const QByteArray &piece : pieces) {
            peer.write(piece);
            QVERIFY(peer.waitForBytesWritten(5000));
            // Peer and server share this thread. Running events after each piece gives the server
            // the chance to read it by itself; otherwise the pieces could arrive joined.
            QCoreApplication::processEvents();
        }
        if (!raises) {
            // That nothing happens cannot be waited for, so the peer hangs up, the test waits for
            // the disconnect and runs the pending events, and only then counts the signals.
            peer.disconnectFromServer();
            QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
            QCoreApplication::processEvents();
            QCOMPARE(raised.size(), 0);
            QCOMPARE(opened.size(), 0);
            return;
        }
        QTRY_COMPARE(raised.size(), 1);
        QCOMPARE(opened.size(), files.isEmpty() ? 0 : 1);
        if (!files.isEmpty())
            QCOMPARE(opened[0][0].toStringList(), files);
    }

    // Two program folders whose book is a link to one file (one of them not
    // writable, say): one lock, beside that file, and one copy.
    void bookLinkedFromTwoFolders()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkdir(QStringLiteral("books")) && root.mkdir(QStringLiteral("one")) && root.mkdir(QStringLiteral("two")));
        const QString real = root.filePath(QStringLiteral("books/mine.ini"));
        // The file must exist before the lock path is compared, as canonicalFilePath gives an
        // empty string for a missing file.
        writeAll(real, xyzBook().bytes());
        for (const char *folder : {"one", "two"})
            QVERIFY(QFile::link(real, root.filePath(QLatin1String(folder) + QStringLiteral("/zorbel.ini"))));
        SingleInstance first(root.filePath(QStringLiteral("one/zorbel.ini")));
        QCOMPARE(first.lockPath(), QFileInfo(real).canonicalFilePath() + QStringLiteral(".lock"));
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QVERIFY(QFileInfo::exists(first.lockPath()));
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("one/zorbel.ini.lock"))));
        SingleInstance second(root.filePath(QStringLiteral("two/zorbel.ini")));
        QCOMPARE(second.claim(), SingleInstance::Claim::Raised);
    }

    // The real program twice on one folder: the second start ends at once
    // and leaves the book alone; after the first is killed, a start goes on.
    void realProgramTwice()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("carnetix"));
        QVERIFY(QFile::copy(QStringLiteral(CARNETIX_EXE), exe));
        const QString book = dir.filePath(QStringLiteral("zorbel.ini"));
        writeAll(book, xyzBook().bytes());
        // This temporary object only works out the server name. It never claims, so the lock is
        // left for the real processes.
        const QString name = SingleInstance(book).serverName();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const auto start = [&](QProcess &p) {
            p.setProcessEnvironment(env);
            p.start(exe, {});
            return p.waitForStarted();
        };

        QProcess first;
        QVERIFY(start(first));
        // waitForStarted tells only that the process was launched. Without waiting for the server,
        // the second start could win the claim and the roles would be swapped.
        QTRY_VERIFY_WITH_TIMEOUT(listening(name), 30000);
        QProcess second;
        QVERIFY(start(second));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(!QFileInfo::exists(book + QStringLiteral(".bak")));  // the second saved nothing

        // On Unix kill sends SIGKILL, which gives the program no chance to clean up. The lock file
        // checked below is what makes the third start a real test of taking over.
        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("zorbel.ini.lock"))));
        QProcess third;
        QVERIFY(start(third));
        QTRY_VERIFY_WITH_TIMEOUT(listening(name), 30000);
        // The server may answer before the signal handler is in place. A SIGTERM that came too
        // early would end the process by its default action, and exitStatus would be CrashExit
        // instead of NormalExit.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(third.processId(), SIGTERM), 30000);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
        // After an orderly end the book has the expected number of lines and the lock is gone,
        // unlike after the kill above.
        QCOMPARE(fileLines(book).size(), bookFileLines(3));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("zorbel.ini.lock"))));
    }
};

// The macro supplies main with the application object that the sockets and the event loop need.
// The moc include after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
