/*
 * Checks that one-byte text and QString convert into each other without loss, that characters the
 * code page lacks become question marks, and that single bytes fold to lower case. Two of the
 * tests are data-driven: Qt Test runs the function ending in _data first, then its test once per
 * row, where QFETCH reads the columns by the names and types declared there. The tests share no
 * state.
 */
#include "core/codepage.h"

#include <QTest>

using namespace carnetix;

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void decode_data();
    void decode();
    void missingCharactersBecomeQuestionMarks();
    void fold_data();
    void fold();
};

void TestCodePage::everyByteRoundTrips()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = decodeText(all);
    // One UTF-16 unit per byte, NUL and 0x81 included; any other size means bytes were dropped or
    // joined.
    QCOMPARE(text.size(), 256);
    QCOMPARE(QByteArray::fromStdString(encodeText(text)), QByteArray::fromStdString(all));
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        QCOMPARE(QByteArray::fromStdString(encodeText(decodeText(one))),
                 QByteArray::fromStdString(one));
    }
}

void TestCodePage::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Ana 07") << QString("Ana 07");
    QTest::newRow("S caron") << QByteArray("\x8A") << QString::fromUtf16(u"\u0160");
    QTest::newRow("S cedilla") << QByteArray("\xAA\xBA") << QString::fromUtf16(u"\u015E\u015F");
    QTest::newRow("a breve, a acute") << QByteArray("\xE3\xE1\xC1") << QString::fromUtf16(u"\u0103\u00E1\u00C1");
    QTest::newRow("euro") << QByteArray("\x80") << QString::fromUtf16(u"\u20AC");
}

void TestCodePage::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes.toStdString()), text);
    // The way back holds just for characters the code page has, so a row must not use others.
    QCOMPARE(QByteArray::fromStdString(encodeText(text)), bytes);
}

void TestCodePage::missingCharactersBecomeQuestionMarks()
{
    // U+1F600 is a surrogate pair, two units in the QString, yet gives one question mark: 7 units
    // become 6 bytes.
    QCOMPARE(QByteArray::fromStdString(encodeText(QString::fromUtf8("a\u4E2Db\U0001F600z\u0103"))),
             QByteArray("a?b?z\xE3"));
    // The control character the converter itself uses for "missing" stays itself.
    QCOMPARE(QByteArray::fromStdString(encodeText(QString::fromUtf16(u"x\u001A\u4E2D"))), QByteArray("x\x1A?"));
}

void TestCodePage::fold_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("folded");
    QTest::newRow("A") << int('A') << int('a');
    QTest::newRow("z") << int('z') << int('z');
    QTest::newRow("digit") << int('7') << int('7');
    QTest::newRow("A acute") << 0xC1 << 0xE1;
    QTest::newRow("a acute") << 0xE1 << 0xE1;
    // The distance between the cases is not fixed: 0xAA to 0xBA is 0x10, while 0xC1 to 0xE1 is
    // 0x20.
    QTest::newRow("S cedilla") << 0xAA << 0xBA;
    QTest::newRow("S caron") << 0x8A << 0x9A;
    QTest::newRow("L stroke") << 0xA3 << 0xB3;
    QTest::newRow("sharp s has no capital here") << 0xDF << 0xDF;
    QTest::newRow("multiplication sign") << 0xD7 << 0xD7;
    QTest::newRow("unassigned") << 0x81 << 0x81;
}

void TestCodePage::fold()
{
    QFETCH(int, byte);
    QFETCH(int, folded);
    QCOMPARE(int(foldByte(static_cast<unsigned char>(byte))), folded);
    // The table must agree with foldByte, with entries that read as 0 to 255.
    QCOMPARE(int(foldTable()[std::size_t(byte)]), folded);
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
