/*
 * Checks the conversion of text to 32-bit integers and back, and the value of single hex digits.
 * Qt Test calls a `_data` slot first and then the slot of the same name once per row, where QFETCH
 * looks columns up by name and type, so both must agree. The same rows drive parseInteger, which
 * answers bad text with an empty optional, and toInteger, which throws ConvertError, so the two
 * must accept the same texts. A round trip through integerText and toInteger ties both directions
 * together.
 */
#include "core/errors.h"
#include "core/numbers.h"

#include <QTest>

using namespace carnetix;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void invalidTextNamedInFault_data();
    void invalidTextNamedInFault();
    void text_data();
    void text();
    void textReadsBack();
    void hexDigits_data();
    void hexDigits();
};

void TestNumbers::parse_data()
{
    // For an invalid row the value is a filler: parse() compares it only when valid is true.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("plain") << QByteArray("1024") << true << 1024;
    QTest::newRow("blanks before") << QByteArray("   42") << true << 42;
    QTest::newRow("plus") << QByteArray("+5") << true << 5;
    QTest::newRow("blanks then minus") << QByteArray("  -17") << true << -17;
    QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
    // The LL suffix has the negation done in 64 bits, as 2147483648 itself does not fit an int;
    // the result does.
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483648LL);
    // A hex prefix is '$', 'x', 'X' or '0x'. Here 1 * 16 + 15 gives 31.
    QTest::newRow("dollar hex") << QByteArray("$1F") << true << 31;
    QTest::newRow("x hex lower digits") << QByteArray("x1f") << true << 31;
    QTest::newRow("X hex") << QByteArray("XaB") << true << 0xAB;
    QTest::newRow("0x hex") << QByteArray("0x10") << true << 16;
    QTest::newRow("blanks before hex") << QByteArray("  $10") << true << 16;
    // Hex digits give a bit pattern, not a size: eight F digits set all 32 bits, which read as a
    // signed number is -1. Decimal text has no such wrap, so 2147483648 is refused further down.
    QTest::newRow("hex 32-bit pattern") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("hex high bit") << QByteArray("$80000000") << true << int(-2147483648LL);
    // The limit is on bits, not on digits: twelve digits pass because the zeros add nothing, while
    // $100000000 needs a 33rd bit and fails.
    QTest::newRow("hex leading zeros") << QByteArray("$000000000001") << true << 1;

    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("only blanks") << QByteArray("   ") << false << 0;
    QTest::newRow("trailing blank") << QByteArray(" 12 ") << false << 0;
    QTest::newRow("letter after digits") << QByteArray("12a") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e3") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
    // Only the blank may stand before a number; a tab is refused like a letter.
    QTest::newRow("tab before") << QByteArray("\t5") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
    QTest::newRow("double sign") << QByteArray("--5") << false << 0;
    QTest::newRow("blank after sign") << QByteArray("- 5") << false << 0;
    QTest::newRow("too large") << QByteArray("2147483648") << false << 0;
    QTest::newRow("too small") << QByteArray("-2147483649") << false << 0;
    // This value does not fit 64 bits either, so a wider accumulator checked just once at the end
    // would not be enough to catch it.
    QTest::newRow("far too large") << QByteArray("99999999999999999999999") << false << 0;
    QTest::newRow("0X is not a prefix") << QByteArray("0X10") << false << 0;
    QTest::newRow("sign before hex") << QByteArray("-$1") << false << 0;
    QTest::newRow("plus before hex") << QByteArray("+x1") << false << 0;
    QTest::newRow("sign after prefix") << QByteArray("$-1") << false << 0;
    QTest::newRow("prefix alone") << QByteArray("$") << false << 0;
    QTest::newRow("0x alone") << QByteArray("0x") << false << 0;
    QTest::newRow("hex beyond 32 bits") << QByteArray("$100000000") << false << 0;
    QTest::newRow("bad hex digit") << QByteArray("$1G") << false << 0;
    QTest::newRow("hex with blank after") << QByteArray("$1 ") << false << 0;
    // Where char is signed, the byte 0xB9 is negative; it must still count as a character that
    // ends the number wrongly.
    QTest::newRow("code-page letter after digits") << QByteArray("1\xB9") << false << 0;
}

void TestNumbers::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    // The view borrows the bytes of text, which lives to the end of the function. The length is
    // passed along, so it does not hang on a terminating NUL.
    const std::string_view view(text.constData(), std::size_t(text.size()));
    const std::optional<std::int32_t> parsed = parseInteger(view);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, value);
        QCOMPARE(toInteger(view), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(ConvertError, toInteger(view));
    }
}

// The message must quote the rejected text whole, with its blanks, so that a user can find it in
// the file.
void TestNumbers::invalidTextNamedInFault_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << QByteArray("12a") << "'12a' is not a valid integer value";
    QTest::newRow("empty") << QByteArray("") << "'' is not a valid integer value";
    QTest::newRow("blanks kept") << QByteArray(" 1 ") << "' 1 ' is not a valid integer value";
    // The bytes 0xAA and 0xE3 must show as U+015E and U+0103: the text is decoded by its code page
    // for the message, not taken as UTF-8 or Latin-1.
    QTest::newRow("code page") << QByteArray("\xAA\xE3")
                               << QString::fromUtf8("'\u015E\u0103' is not a valid integer value");
}

void TestNumbers::invalidTextNamedInFault()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        toInteger(std::string_view(text.constData(), std::size_t(text.size())));
        // Reached when nothing was thrown; without it a missing fault would pass unseen, as the
        // comparison sits in the handler.
        QFAIL("no fault");
    } catch (const ConvertError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestNumbers::text_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("positive") << 640 << QByteArray("640");
    QTest::newRow("negative") << -32000 << QByteArray("-32000");
    QTest::newRow("largest") << 2147483647 << QByteArray("2147483647");
    QTest::newRow("smallest") << int(-2147483648LL) << QByteArray("-2147483648");
}

void TestNumbers::text()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(integerText(value)), text);
}

void TestNumbers::textReadsBack()
{
    // The step of 458759 visits 9363 values from the smallest integer up. The counter has 64 bits
    // because the last addition goes past 2147483647, which would overflow a 32-bit one.
    for (std::int64_t v = -2147483648LL; v <= 2147483647LL; v += 65537 * 7) {
        const auto value = std::int32_t(v);
        QCOMPARE(toInteger(integerText(value)), value);
    }
}

// Both cases; the characters either side of each digit range are not digits.
void TestNumbers::hexDigits_data()
{
    QTest::addColumn<char>("c");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << '0' << 0;
    QTest::newRow("9") << '9' << 9;
    QTest::newRow("A") << 'A' << 10;
    QTest::newRow("F") << 'F' << 15;
    QTest::newRow("a") << 'a' << 10;
    QTest::newRow("f") << 'f' << 15;
    QTest::newRow("/") << '/' << -1;
    QTest::newRow(":") << ':' << -1;
    QTest::newRow("@") << '@' << -1;
    QTest::newRow("G") << 'G' << -1;
    QTest::newRow("`") << '`' << -1;
    QTest::newRow("g") << 'g' << -1;
    QTest::newRow("NUL") << '\0' << -1;
    // A negative value where char is signed, so hexDigit must not use it unchecked as a table
    // index.
    QTest::newRow("code-page letter") << '\xB9' << -1;
}

void TestNumbers::hexDigits()
{
    QFETCH(char, c);
    QFETCH(int, value);
    QCOMPARE(hexDigit(c), value);
}

// No application object is made, as these conversions need neither event loop nor window system.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
