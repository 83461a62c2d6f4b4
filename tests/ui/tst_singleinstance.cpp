// One running copy per program folder: the lock, the request to come to the
// front, a copy that does not answer, and the lock of a killed copy; with
// the class and with the real program started twice.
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
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(path);
        lock.tryLock(0);
        ::_exit(0);  // no unlock: the file stays behind
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

bool listening(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(1000);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondClaim_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("expected");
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
        SingleInstance first(before == QLatin1String("other") ? dir.filePath(QStringLiteral("other/zorbel.ini")) : book);
        QLockFile foreign(first.lockPath());
        if (before == QLatin1String("locked"))
            QVERIFY(foreign.tryLock(0));
        else if (before == QLatin1String("dead"))
            leaveLockOfDeadProcess(first.lockPath());
        else
            QCOMPARE(first.claim(), SingleInstance::Claim::First);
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
        QVERIFY(second.busyMessage().contains(QFileInfo(dir.path()).canonicalFilePath()));
    }

    // Two program folders whose book is a link to one file (one of them not
    // writable, say): one lock, beside that file, and one copy.
    void bookLinkedFromTwoFolders()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkdir(QStringLiteral("books")) && root.mkdir(QStringLiteral("one")) && root.mkdir(QStringLiteral("two")));
        const QString real = root.filePath(QStringLiteral("books/mine.ini"));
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
        QTRY_VERIFY_WITH_TIMEOUT(listening(name), 30000);
        QProcess second;
        QVERIFY(start(second));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(!QFileInfo::exists(book + QStringLiteral(".bak")));  // the second saved nothing

        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("zorbel.ini.lock"))));
        QProcess third;
        QVERIFY(start(third));
        QTRY_VERIFY_WITH_TIMEOUT(listening(name), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(third.processId(), SIGTERM), 30000);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(fileLines(book).size(), bookFileLines(3));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("zorbel.ini.lock"))));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
