#include "iotest.h"
#include "io/vcard.h"

#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

class TestVCard : public QObject {
    Q_OBJECT

private slots:
    void cards_data();
    void cards();
    void cutInsideACard();
    void typeSpellings_data();
    void typeSpellings();
};

// Sample files written for these tests after the examples of the vCard
// documents: a phone's 2.1 export, a 3.0 export, a 4.0 card.
void TestVCard::cards_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Fields>>("entries");
    QTest::addColumn<int>("lossy");
    QTest::addColumn<int>("empty");

    QTest::newRow("2.1 phone export, quoted-printable names")
        << QByteArray("BEGIN:VCARD\r\n"
                      "VERSION:2.1\r\n"
                      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Pop=C8=99escu;Ana;;;\r\n"
                      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ana Pop=C8=99escu\r\n"
                      "TEL;CELL;PREF:+40 722 111 222\r\n"
                      "TEL;HOME:021 555 0101\r\n"
                      "EMAIL;INTERNET:ana@example.ro\r\n"
                      "END:VCARD\r\n"
                      "BEGIN:VCARD\r\n"
                      "VERSION:2.1\r\n"
                      "N;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;=C8=98tefan;;;\r\n"
                      "FN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=C8=98tefan cel Mare =C8=99i Sf=C3=\r\n"
                      "=A2nt\r\n"
                      "TEL;CELL:0744 000 111\r\n"
                      "TEL;CELL:0744 000 222\r\n"
                      "NOTE;ENCODING=QUOTED-PRINTABLE:Prima linie=0D=0Aa doua\r\n"
                      "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
                      "END:VCARD\r\n"
                      "BEGIN:VCARD\r\n"
                      "VERSION:2.1\r\n"
                      "N;CHARSET=WINDOWS-1250;ENCODING=QUOTED-PRINTABLE:=AAerban;Ion\r\n"
                      "END:VCARD\r\n")
        << QList<Fields>{
               {"Ana Pop\xBA" "escu", "021 555 0101", "ana@example.ro", "+40 722 111 222", "", ""},
               {"\xAAtefan cel Mare \xBAi Sf\xE2nt", "", "", "0744 000 111", "",
                "Prima linie a doua; TEL (cell): 0744 000 222"},
               {"Ion \xAA" "erban", "", "", "", "", ""},
           }
        << 0 << 0;

    QTest::newRow("3.0 export, folded lines, grouped properties")
        << QByteArray("BEGIN:VCARD\n"
                      "VERSION:3.0\n"
                      "FN:Frank Dawson\n"
                      "ORG:Lotus Development Corporation\n"
                      "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive\n"
                      " ;Raleigh;NC;27613-3502;U.S.A.\n"
                      "TEL;TYPE=VOICE,MSG,WORK:+1-919-676-9515\n"
                      "TEL;TYPE=FAX,WORK:+1-919-676-9564\n"
                      "EMAIL;TYPE=INTERNET,PREF:Frank_Dawson@Lotus.com\n"
                      "EMAIL;TYPE=INTERNET:fdawson@earthlink.net\n"
                      "URL:http://home.earthlink.net/~fdawson\n"
                      "END:VCARD\n"
                      "\n"
                      "begin:vcard\n"
                      "version:3.0\n"
                      "n:Howes;Tim;;;\n"
                      "item1.TEL;type=CELL:+1-415-937-\n"
                      "\t3419\n"
                      "item1.X-ABLabel:mobil\n"
                      "item2.EMAIL;type=INTERNET:howes@netscape.com\n"
                      "NOTE:Line one\\nline two\\, with comma\\; and semi\n"
                      "  colon \\\\ backslash\n"
                      "end:vcard\n")
        << QList<Fields>{
               {"Frank Dawson", "+1-919-676-9515", "Frank_Dawson@Lotus.com", "",
                "6544 Battleford Drive, Raleigh, NC, 27613-3502, U.S.A.",
                "ORG: Lotus Development Corporation; TEL (fax,work): +1-919-676-9564; "
                "EMAIL: fdawson@earthlink.net; URL: http://home.earthlink.net/~fdawson"},
               {"Tim Howes", "", "howes@netscape.com", "+1-415-937-3419", "",
                "Line one line two, with comma; and semi colon \\ backslash"},
           }
        << 0 << 0;

    QTest::newRow("4.0 card, uri phones, one character the code page lacks")
        << QByteArray("BEGIN:VCARD\r\n"
                      "VERSION:4.0\r\n"
                      "FN:Simon Perreault\r\n"
                      "N:Perreault;Simon;;;ing. jr,M.Sc.\r\n"
                      "BDAY:--0203\r\n"
                      "GENDER:M\r\n"
                      "LANG;PID=1;PREF=1;TYPE=work:fr\r\n"
                      "EMAIL;TYPE=work:simon.perreault@viagenie.ca\r\n"
                      "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\r\n"
                      "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\r\n"
                      "ADR;TYPE=work:;Suite D2-630;2875 Laurier;Quebec;QC;G1V 2M2;Canada\r\n"
                      "NOTE:Prima not\xC4\x83 \xE6\x9D\x8E\r\n"
                      "END:VCARD\r\n"
                      "BEGIN:VCARD\r\n"
                      "VERSION:4.0\r\n"
                      "NOTE:no name\\, no phone\r\n"
                      "END:VCARD\r\n")
        << QList<Fields>{
               {"Simon Perreault", "+1-418-656-9254;ext=102", "simon.perreault@viagenie.ca", "+1-418-262-6501",
                "Suite D2-630, 2875 Laurier, Quebec, QC, G1V 2M2, Canada",
                "Prima not\xE3 li; BDAY: --0203; GENDER: M; LANG (work): fr"},
           }
        << 1 << 1;
}

void TestVCard::cards()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Fields>, entries);
    QFETCH(int, lossy);
    QFETCH(int, empty);
    const ContactRead read = readVCards(file.toStdString());
    QCOMPARE(entriesOf(read), entries);
    QCOMPARE(std::count(read.transliterated.begin(), read.transliterated.end(), true), lossy);
    QCOMPARE(read.emptySkipped, empty);
    QVERIFY(!read.cut);
}

// The complete cards before the cut are kept; the cut one is not.
void TestVCard::cutInsideACard()
{
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nTEL:1\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bogdan\r\nTEL:2\r\n";
    const ContactRead read = readVCards(file.toStdString());
    QCOMPARE(entriesOf(read), (QList<Fields>{{"Ana", "1", "", "", "", ""}}));
    QVERIFY(read.cut);

    // A card inside a card (a 2.1 AGENT) adds nothing of its own.
    const QByteArray nested = "BEGIN:VCARD\r\nFN:Ana\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nTEL:9\r\n"
                              "END:VCARD\r\nTEL:1\r\nEND:VCARD\r\n";
    const ContactRead inner = readVCards(nested.toStdString());
    QCOMPARE(entriesOf(inner), (QList<Fields>{{"Ana", "1", "", "", "", ""}}));
    QVERIFY(!inner.cut);
}

void TestVCard::typeSpellings_data()
{
    QTest::addColumn<QByteArray>("tel");
    QTest::addColumn<bool>("cell");
    QTest::newRow("2.1 bare") << QByteArray("TEL;CELL:5") << true;
    QTest::newRow("3.0 list") << QByteArray("TEL;TYPE=voice,cell:5") << true;
    QTest::newRow("3.0 repeated") << QByteArray("TEL;TYPE=VOICE;TYPE=CELL:5") << true;
    QTest::newRow("4.0 quoted") << QByteArray("TEL;TYPE=\"cell,text\":5") << true;
    QTest::newRow("lower-case key") << QByteArray("tel;type=Cell:5") << true;
    QTest::newRow("grouped") << QByteArray("item3.TEL;type=CELL;type=pref:5") << true;
    QTest::newRow("home") << QByteArray("TEL;TYPE=home:5") << false;
    QTest::newRow("no type") << QByteArray("TEL:5") << false;
    QTest::newRow("cellar is no cell") << QByteArray("TEL;TYPE=cellar:5") << false;
}

void TestVCard::typeSpellings()
{
    QFETCH(QByteArray, tel);
    QFETCH(bool, cell);
    const QByteArray file = "BEGIN:VCARD\r\nFN:X\r\n" + tel + "\r\nEND:VCARD\r\n";
    const ContactRead read = readVCards(file.toStdString());
    QCOMPARE(read.entries.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(read.entries[0].fields[FieldMobile]), QByteArray(cell ? "5" : ""));
    QCOMPARE(QByteArray::fromStdString(read.entries[0].fields[FieldPhone]), QByteArray(cell ? "" : "5"));
}

QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
