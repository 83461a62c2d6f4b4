#include "iotest.h"
#include "io/csv.h"

#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void cutInsideQuotes();
    void notContacts_data();
    void notContacts();
};

// Sample files written for these tests after RFC 4180 and the column names
// of the big webmail and mail programs' exports.
void TestCsv::rows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Fields>>("entries");
    QTest::addColumn<int>("empty");

    QTest::newRow("webmail export")
        << QByteArray("Name,Given Name,Additional Name,Family Name,Nickname,Birthday,Notes,Group Membership,"
                      "E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,"
                      "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,"
                      "Address 1 - Type,Address 1 - Formatted,Address 1 - Street,Address 1 - City\r\n"
                      "Ana Popescu,Ana,,Popescu,,1990-02-03,\"Colega, birou 2\",* myContacts,"
                      "* Home,ana@example.ro,Work,ana.p@firma.ro,"
                      "Mobile,+40 722 111 222,Home,021 555 0101,"
                      "Home,\"Str. Lunga 5\nBrasov\",Str. Lunga 5,Brasov\r\n"
                      ",Ion,,Ionescu,,,,,,,,,Work,021 000 000,,,,,,\r\n"
                      ",,,,,1999-01-01,,,,,,,,,,,,,,\r\n"
                      ",,,,,,,,,,,,,,,,,,,\r\n")
        << QList<Fields>{
               {"Ana Popescu", "021 555 0101", "ana@example.ro", "+40 722 111 222", "Str. Lunga 5 Brasov",
                "Colega, birou 2; Birthday: 1990-02-03; Group Membership: * myContacts; "
                "E-mail 2 - Value (Work): ana.p@firma.ro"},
               {"Ion Ionescu", "021 000 000", "", "", "", ""},
           }
        << 1;

    QTest::newRow("semicolons and a byte order mark")
        << QByteArray("\xEF\xBB\xBF\"First Name\";\"Last Name\";\"Mobile Phone\";\"E-mail Address\";"
                      "\"Home Address\";\"Notes\";\"Company\"\r\n"
                      "\"\xC8\x98tefan\";\"Mure\xC8\x99" "an\";\"0744 123 456\";\"stefan@example.ro\";"
                      "\"Str. Mare 1; ap. 2\";\"linia 1\r\nlinia 2 \"\"citat\"\"\";Vantro\r\n")
        << QList<Fields>{{"\xAAtefan Mure\xBA" "an", "", "stefan@example.ro", "0744 123 456", "Str. Mare 1; ap. 2",
                          "linia 1 linia 2 \"citat\"; Company: Vantro"}}
        << 0;

    QTest::newRow("own export, blanks kept, lone LF and no final break")
        << QByteArray("Name,Phone,E-mail,Mobile,Address,Note\n"
                      " Ana ,1,,,,\"a,b\"\n"
                      "Bogdan,2,b@x.ro,3,\"Str. \"\"X\"\"\",n,extra")
        << QList<Fields>{{" Ana ", "1", "", "", "", "a,b"}, {"Bogdan", "2", "b@x.ro", "3", "Str. \"X\"", "n; Column 7: extra"}}
        << 0;

    QTest::newRow("tab separated, code-page text")
        << QByteArray("Name\tPhone\n\xAAt. Mare\t5\n")
        << QList<Fields>{{"\xAAt. Mare", "5", "", "", "", ""}}
        << 0;
}

void TestCsv::rows()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Fields>, entries);
    QFETCH(int, empty);
    std::string_view bytes(file.constData(), std::size_t(file.size()));
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);  // the caller drops the mark
    const ContactRead read = readCsv(bytes);
    QCOMPARE(entriesOf(read), entries);
    QCOMPARE(read.emptySkipped, empty);
    QVERIFY(!read.cut);
}

void TestCsv::cutInsideQuotes()
{
    const ContactRead read = readCsv("Name,Phone\r\nAna,1\r\nBogdan,\"2\r\n");
    QCOMPARE(entriesOf(read), (QList<Fields>{{"Ana", "1", "", "", "", ""}}));
    QVERIFY(read.cut);
}

void TestCsv::notContacts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("plain text") << QByteArray("Dear Ana,\nsee you on Monday.\n");
    QTest::newRow("unknown columns") << QByteArray("Product,Price\nTea,3\n");
    QTest::newRow("empty") << QByteArray("");
}

void TestCsv::notContacts()
{
    QFETCH(QByteArray, file);
    QVERIFY_THROWS_EXCEPTION(ImportError, readCsv(file.toStdString()));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
