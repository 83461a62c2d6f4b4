#include "core/atomicfile.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace carnetix;

namespace {

mode_t rightsOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void rights();
    void links_data();
    void links();
    void refusalsLeaveNothing();
};

// A new file gets what the umask leaves; a replaced one keeps its own.
void TestAtomicFile::rights()
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath("fresh"), kept = dir.filePath("kept");
    saveTextFileAtomic(fresh, "new");
    put(kept, "old");
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
    saveTextFileAtomic(kept, "again");
    ::umask(mask);
    QCOMPARE(rightsOf(fresh), mode_t(0644));
    QCOMPARE(rightsOf(kept), mode_t(0600));
    QCOMPARE(contentOf(kept), QByteArray("again"));
}

// Follow: the user's file behind a link is written and the link stays;
// Replace: the link goes, and what it pointed to is never touched.
void TestAtomicFile::links_data()
{
    QTest::addColumn<bool>("follow");
    QTest::newRow("follow") << true;
    QTest::newRow("replace") << false;
}

void TestAtomicFile::links()
{
    QFETCH(bool, follow);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
    const QString pointed = dir.filePath("elsewhere/real"), link = dir.filePath("link");
    put(pointed, "old");
    QVERIFY(QFile::link(pointed, link));
    AtomicFile file(link, follow ? AtomicFile::Links::Follow : AtomicFile::Links::Replace);
    file.write("new");
    file.commit();
    QCOMPARE(QFileInfo(link).isSymLink(), follow);
    QCOMPARE(contentOf(pointed), follow ? QByteArray("new") : QByteArray("old"));
    QCOMPARE(contentOf(link), QByteArray("new"));
    // No temporary file is left in either folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 1);
    QCOMPARE(QDir(dir.filePath("elsewhere")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A folder at the name, or a folder that is missing: refused with the path
// named, and nothing left behind.
void TestAtomicFile::refusalsLeaveNothing()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("book"));
    for (const QString &path : {dir.filePath("book"), dir.filePath("missing/book")}) {
        try {
            saveTextFileAtomic(path, "text");
            QFAIL(qPrintable(path + " was written"));
        } catch (const FileCreateError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"book"});
    QVERIFY(QDir(dir.filePath("book")).isEmpty());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
