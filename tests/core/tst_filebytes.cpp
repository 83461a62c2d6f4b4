#include "core/errors.h"
#include "core/filebytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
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

QTEST_APPLESS_MAIN(TestFileBytes)
#include "tst_filebytes.moc"
