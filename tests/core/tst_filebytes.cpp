#include "core/errors.h"
#include "core/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace carnetix;

class TestFileBytes : public QObject {
    Q_OBJECT

private slots:
    void limits_data();
    void limits();
    void pipeReportsNoSize();
    void readFailureNamesThePath();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
};

// Bytes that differ from one place to the next, so a slip shows.
static QByteArray pattern(qsizetype size)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(i * 7 + i / 251);
    return out;
}

void TestFileBytes::limits_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qlonglong>("limit");  // -1: none
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("empty") << qsizetype(0) << -1LL << qsizetype(0);
    QTest::newRow("whole, larger than a step") << qsizetype(200000) << -1LL << qsizetype(200000);
    QTest::newRow("at the limit") << qsizetype(10) << 10LL << qsizetype(10);
    QTest::newRow("one over the limit") << qsizetype(11) << 10LL << qsizetype(11);
    QTest::newRow("far over the limit") << qsizetype(200000) << 10LL << qsizetype(11);
    QTest::newRow("limit zero") << qsizetype(5) << 0LL << qsizetype(1);
}

void TestFileBytes::limits()
{
    QFETCH(qsizetype, size);
    QFETCH(qlonglong, limit);
    QFETCH(qsizetype, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const QByteArray bytes = pattern(size);
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), size);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ByteBuffer got = limit < 0 ? readFileBytes(file, path) : readFileBytes(file, path, std::size_t(limit));
    const std::string read(viewOf(got));
    QCOMPARE(QByteArray::fromStdString(read), bytes.left(expected));
}

// A pipe has no size to go by: the buffer grows until the writer is done.
void TestFileBytes::pipeReportsNoSize()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    const QByteArray bytes = pattern(300000);
    std::thread writer([&] {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, std::size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fds[1]);
    });
    QFile file;
    QVERIFY(file.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(file.size(), 0);
    const std::string read(viewOf(readFileBytes(file, QStringLiteral("pipe"))));
    writer.join();
    QCOMPARE(QByteArray::fromStdString(read), bytes);
}

// A folder opened as a file: every read fails.
void TestFileBytes::readFailureNamesThePath()
{
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QFile file;
    QVERIFY(file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    try {
        readFileBytes(file, QStringLiteral("the/path"));
        QFAIL("no fault");
    } catch (const FileOpenError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("the/path")), qPrintable(e.message()));
    }
}

// Only regular files are read; the others are refused at once, without
// waiting for a writer or reading an endless device.
void TestFileBytes::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // after the path; "-": read
    QTest::newRow("regular file") << "file" << "-";
    QTest::newRow("link to a regular file") << "link" << "-";
    QTest::newRow("FIFO without a writer") << "fifo" << " (not a regular file)";
    QTest::newRow("link to a FIFO") << "fifolink" << " (not a regular file)";
    QTest::newRow("link to /dev/zero") << "zero" << " (not a regular file)";
    QTest::newRow("folder") << "folder" << "";
    QTest::newRow("missing") << "missing" << "";
    QTest::newRow("dangling link") << "dangling" << "";
}

void TestFileBytes::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x"));
    const QString other = dir.filePath(QStringLiteral("other"));
    const QByteArray bytes = pattern(1000);
    const auto write = [&](const QString &to) {
        QFile out(to);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    };
    if (kind == QLatin1String("file")) {
        write(path);
    } else if (kind == QLatin1String("link")) {
        write(other);
        QVERIFY(QFile::link(other, path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("fifolink")) {
        QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
        QVERIFY(QFile::link(other, path));
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x")));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(other, path));
    }

    try {
        const std::string read(viewOf(readRegularFile(path)));
        QCOMPARE(QStringLiteral("-"), message);
        QCOMPARE(QByteArray::fromStdString(read), bytes);
    } catch (const FileOpenError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot open file ") + path + message);
    }
}

QTEST_APPLESS_MAIN(TestFileBytes)
#include "tst_filebytes.moc"
