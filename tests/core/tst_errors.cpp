#include "core/errors.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace carnetix;

class TestErrors : public QObject {
    Q_OBJECT

private slots:
    void messages();
    void fullStop_data();
    void fullStop();
};

void TestErrors::messages()
{
    QCOMPARE(FileOpenError("/p/zorbel.ini").message(), QString("Cannot open file /p/zorbel.ini"));
    QCOMPARE(FileCreateError("/p/zorbel.ini").message(), QString("Cannot create file /p/zorbel.ini"));
    // The system's reason follows the sentence; no errno, no reason.
    QCOMPARE(withFullStop(FileCreateError("/p/zorbel.ini", "No space left on device").message()),
             QString("Cannot create file /p/zorbel.ini. No space left on device."));
    QCOMPARE(FileCreateError::fromErrno("/p/zorbel.ini", EROFS).message(),
             QString("Cannot create file /p/zorbel.ini. ") + QString::fromLocal8Bit(std::strerror(EROFS)));
    QCOMPARE(FileCreateError::fromErrno("/p/zorbel.ini", 0).message(), QString("Cannot create file /p/zorbel.ini"));
    QCOMPARE(ListIndexError(53).message(), QString("List index out of bounds (53)"));
    QCOMPARE(ListIndexError(-1).message(), QString("List index out of bounds (-1)"));
    QCOMPARE(ConvertError("x").message(), QString("'x' is not a valid integer value"));
    // what() carries the same text for anything that only knows std::exception.
    const FileOpenError e(QString::fromUtf8("/t/\u0103"));
    QCOMPARE(QString::fromUtf8(static_cast<const std::exception &>(e).what()), e.message());
}

void TestErrors::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Cannot open file /a/zorbel.ini" << "Cannot open file /a/zorbel.ini.";
    QTest::newRow("closing parenthesis") << "List index out of bounds (3)" << "List index out of bounds (3)";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("hyphen") << "a-" << "a-";
    QTest::newRow("slash is above") << "/a/" << "/a/.";
    QTest::newRow("digit") << "line 7" << "line 7.";
    QTest::newRow("accented") << QString::fromUtf16(u"\u015E") << QString::fromUtf16(u"\u015E.");
    QTest::newRow("empty") << "" << "";
}

void TestErrors::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

QTEST_APPLESS_MAIN(TestErrors)
#include "tst_errors.moc"
