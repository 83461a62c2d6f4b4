// Saves killed at random moments: the phone book and its backup are always
// one whole save, never a mix or a cut file.
#include "core/phonebookfile.h"
#include "core/phonelist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace carnetix;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

std::vector<TPhoneEntry> entries(int count, const std::string &tag)
{
    std::vector<TPhoneEntry> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        out[std::size_t(i)] = TPhoneEntry{{tag + " name " + n, "021 " + n, tag + n + "@mail.ro", "07" + n,
                                           "Street " + n + " of " + tag, std::string(1500, tag[0])}};
    }
    return out;
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestSaveKill : public QObject {
    Q_OBJECT

private slots:
    void killedSavesLeaveWholeFiles();
};

void TestSaveKill::killedSavesLeaveWholeFiles()
{
    // In memory where there is such a place: a disk's flushes would make the
    // kills land mostly while the child waits for the disk, not while it writes.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/carnetix-XXXXXX")
                                                               : QDir::tempPath() + QStringLiteral("/carnetix-XXXXXX"));
    QVERIFY(dir.isValid());
    const PhoneBookFile file(dir.path());
    PhoneList listA, listB;
    listA.appendEntries(entries(700, "old"));
    listB.appendEntries(entries(699, "new"));
    PhoneBookState stateA, stateB;
    stateB.left = 17;
    const std::string a = phoneBookText(stateA, listA);
    const std::string b = phoneBookText(stateB, listB);
    const QByteArray textA(a.data(), qsizetype(a.size()));
    const QByteArray textB(b.data(), qsizetype(b.size()));

    file.save(stateA, listA);
    file.save(stateA, listA);  // the backup too holds a whole save

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    constexpr int runs = 150;
    int sawA = 0, sawB = 0, leftovers = 0, iterations = 0;
    QElapsedTimer clock;
    clock.start();
    for (; iterations < runs; ++iterations) {
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(ready[0]);
            try {
                // The child times one save of its own and says how long it
                // took, so the kill lands within its next two saves however
                // fast this machine runs it now.
                QElapsedTimer own;
                own.start();
                file.save(stateB, listB);
                const qint64 took = own.nsecsElapsed();
                (void)!::write(ready[1], &took, sizeof took);
                for (;;) {
                    file.save(stateA, listA);
                    file.save(stateB, listB);
                }
            } catch (...) {
                _exit(2);
            }
        }
        ::close(ready[1]);
        qint64 took = 0;
        const bool started = ::read(ready[0], &took, sizeof took) == sizeof took;
        ::close(ready[0]);
        if (started)
            usleep(useconds_t(rng.bounded(quint32(std::clamp<qint64>(2 * took / 1000, 1, 10'000'000)))));
        kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY2(started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 "the saving child stopped by itself");

        const QByteArray now = readFile(file.dataPath());
        QVERIFY2(now == textA || now == textB,
                 qPrintable(QStringLiteral("seed %1, run %2: zorbel.ini holds %3 bytes, neither save")
                                .arg(seed).arg(iterations).arg(now.size())));
        const QByteArray backup = readFile(file.backupPath());
        QVERIFY2(backup == textA || backup == textB,
                 qPrintable(QStringLiteral("seed %1, run %2: the backup holds %3 bytes, neither save")
                                .arg(seed).arg(iterations).arg(backup.size())));
        (now == textA ? sawA : sawB)++;

        // A killed save may leave its temporary file, which the next start
        // removes; nothing else may appear.
        leftovers += file.removeLeftovers();
        // What stays is a second name of the book or the backup, which costs
        // no room (and goes once that file is replaced).
        const QStringList kept{QStringLiteral("zorbel.ini"), QStringLiteral("zorbel.ini.bak")};
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (kept.contains(name))
                continue;
            const ino_t inode = inodeOf(dir.filePath(name));
            QVERIFY2(inode == inodeOf(file.dataPath()) || inode == inodeOf(file.backupPath()), qPrintable(name));
            QVERIFY(QFile::remove(dir.filePath(name)));
        }
    }
    qInfo("%d kills in %lld ms (seed %u): old file %d times, new file %d times, %d killed mid-write",
          iterations, clock.elapsed(), seed, sawA, sawB, leftovers);
    // Both outcomes were seen, so kills landed at different moments, and
    // leftovers of kills were made and removed.
    QVERIFY(sawA > 0);
    QVERIFY(sawB > 0);
    QVERIFY(leftovers > 0);
}

QTEST_APPLESS_MAIN(TestSaveKill)
#include "tst_savekill.moc"
