/*
 * Checks the order CompareText gives to pairs of byte strings, where a..z and A..Z weigh the same
 * and other bytes go by their unsigned value. Each row of order_data holds two texts and the
 * expected sign, and order compares them in both directions.
 */
#include "core/comparetext.h"

#include <QTest>

using namespace carnetix;

namespace {
// Reduces a result to -1, 0 or 1, so the tests rely on its sign and not on its size: -5 gives 0 -
// 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }
}

class TestCompareText : public QObject {
    Q_OBJECT

private slots:
    void order_data();
    void order();
};

void TestCompareText::order_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("equal") << QByteArray("abc") << QByteArray("abc") << 0;
    QTest::newRow("case of a..z ignored") << QByteArray("abc") << QByteArray("ABC") << 0;
    QTest::newRow("both empty") << QByteArray("") << QByteArray("") << 0;
    QTest::newRow("Ab before abc") << QByteArray("Ab") << QByteArray("abc") << -1;
    QTest::newRow("empty first") << QByteArray("") << QByteArray("a") << -1;
    QTest::newRow("prefix first") << QByteArray("Ion") << QByteArray("ionescu") << -1;
    // Shows that letters weigh as capitals: '_' is 0x5F, above 'B' (0x42) but below 'b' (0x62), so
    // folding to small letters would turn this row round.
    QTest::newRow("underscore after letters") << QByteArray("a_b") << QByteArray("abc") << 1;
    QTest::newRow("bracket after z") << QByteArray("[") << QByteArray("z") << 1;
    QTest::newRow("grave accent after Z") << QByteArray("`") << QByteArray("Z") << 1;
    QTest::newRow("digits before letters") << QByteArray("9") << QByteArray("A") << -1;
    QTest::newRow("blank before digits") << QByteArray("a b") << QByteArray("a1") << -1;
    QTest::newRow("accented capital after Zoe") << QByteArray("Zoe") << QByteArray("\xC1gnes") << -1;
    // As signed chars 0x80 would be -128 and come before 0x7F.
    QTest::newRow("high bytes unsigned") << QByteArray("\x7F") << QByteArray("\x80") << -1;
    QTest::newRow("code-page case kept") << QByteArray("\xC1") << QByteArray("\xE1") << -1;
    QTest::newRow("s-cedilla pair not folded") << QByteArray("\xBA") << QByteArray("\xAA") << 1;
    QTest::newRow("first difference decides") << QByteArray("abz") << QByteArray("acA") << -1;
}

void TestCompareText::order()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, expected);
    const std::string_view x(a.constData(), std::size_t(a.size()));
    const std::string_view y(b.constData(), std::size_t(b.size()));
    QCOMPARE(sign(CompareText(x, y)), expected);
    // Swapping the texts must turn the sign round, which a sort needs; equal texts stay at 0.
    QCOMPARE(sign(CompareText(y, x)), -expected);
}

QTEST_APPLESS_MAIN(TestCompareText)
#include "tst_comparetext.moc"
