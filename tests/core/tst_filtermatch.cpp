// What the filter pane finds: the text in the names, or the text or a
// number in every field.
#include "../common.h"
#include "core/filtermatch.h"

#include <QTest>

using namespace carnetix;

using Fields = std::array<std::string_view, FieldCount>;

class TestFilterMatch : public QObject {
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("found");
        const QByteArray intl = "+40 722 123 456", home = "0722 123 456";
        for (const QByteArray &typed : {QByteArray("0722123"), QByteArray("0722 123"), QByteArray("722-123"),
                                        QByteArray("(0722) 123"), QByteArray("722.123.456")}) {
            QTest::newRow(typed + " / intl") << typed << intl << true;
            QTest::newRow(typed + " / home") << typed << home << true;
        }
        QTest::newRow("country code typed, stored so") << QByteArray("+40 722 123") << intl << true;
        QTest::newRow("country code typed, stored at home") << QByteArray("+40 722 123") << home << true;
        QTest::newRow("00 country code, stored at home") << QByteArray("0040722123456") << home << true;
        QTest::newRow("other country code") << QByteArray("+41 722 123") << intl << false;
        QTest::newRow("country code, too few digits after it") << QByteArray("+40 722") << home << false;
        QTest::newRow("other digits") << QByteArray("0722 124") << intl << false;
        QTest::newRow("digits split by a word") << QByteArray("722123") << QByteArray("722 ap 123") << false;
        QTest::newRow("in a note's label") << QByteArray("021 333") << QByteArray("Fax serviciu: 021-333-444") << true;
        QTest::newRow("second number of a field") << QByteArray("0744 555") << QByteArray("0722 1, 0744 555 666")
                                                  << true;
        QTest::newRow("only zeros") << QByteArray("000") << QByteArray("0722 000 000") << false;
    }
    void numbers()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, stored);
        QFETCH(bool, found);
        const FilterMatcher matcher(typed.toStdString(), true);
        QVERIFY(matcher.isNumber());
        const std::string note = stored.toStdString();
        const Fields fields = {"Ana", "", "", "", "", note};
        QCOMPARE(matcher.match(fields), found ? int(FieldNote) : -1);
    }

    // Which field matched, and what counts as a number.
    void fields_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("everyField");
        QTest::addColumn<int>("field");
        QTest::newRow("name, names only") << QByteArray("ANA") << false << int(FieldName);
        QTest::newRow("address, names only") << QByteArray("cluj") << false << -1;
        QTest::newRow("address, every field") << QByteArray("cluj") << true << int(FieldAddress);
        QTest::newRow("name first") << QByteArray("a") << true << int(FieldName);
        QTest::newRow("mobile by digits") << QByteArray("0744-555") << true << int(FieldMobile);
        QTest::newRow("digits, names only") << QByteArray("0744") << false << -1;
        QTest::newRow("two digits are text") << QByteArray("44") << true << int(FieldMobile);
        QTest::newRow("e-mail") << QByteArray("@b.ro") << true << int(FieldEmail);
        QTest::newRow("number with letters is text") << QByteArray("0744 x") << true << -1;
    }
    void fields()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, everyField);
        QFETCH(int, field);
        const FilterMatcher matcher(typed.toStdString(), everyField);
        const Fields entry = {"Ana Pop", "021 111", "ana@b.ro", "+40 744 555 666", "Cluj", "colega"};
        QCOMPARE(matcher.match(entry), field);
    }
};

QTEST_APPLESS_MAIN(TestFilterMatch)
#include "tst_filtermatch.moc"
