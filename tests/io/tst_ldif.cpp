/*
 * Checks reading, recognising and writing LDIF. Sample files go through readLdif, or through
 * looksLikeLdif and readContacts where the choice of reader matters, and a small phone list goes
 * through ldifText for the export. Expected entries are written in the book's one-byte code page,
 * so a name that is UTF-8 in the file is compared as other bytes, while the exported text is
 * compared as UTF-8. The tests share no state, since each builds its own input.
 */
#include "iotest.h"
#include "core/phonelist.h"
#include "io/contactfile.h"
#include "io/ldif.h"

#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

// Qt Test runs the private slots in this order; a slot whose name ends in _data is no test but
// fills the table for the slot it is named after, which then runs once per row.
class TestLdif : public QObject {
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void detection_data();
    void detection();
    void exportedText();
    void hostileRecordStaysSmall();
};

namespace {

// The view only borrows the array's bytes, and its explicit size keeps a NUL from ending the text.
ContactRead read(const QByteArray &file)
{
    return readLdif(std::string_view(file.constData(), std::size_t(file.size())));
}

} // namespace

// Sample files written for these tests after RFC 2849, a mail program's
// address book export and a directory server's.
void TestLdif::records_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each Fields value gives name, phone, e-mail, mobile, address and note, in that order.
    QTest::addColumn<QList<Fields>>("entries");
    QTest::addColumn<int>("notPeople");

    // telephoneNumber takes the phone field, so homePhone goes to the note. The home address takes
    // the address field and the work one is labelled in the note, and the three birth attributes
    // join into 1980-02-03. The groupOfNames record is the one counted in notPeople.
    QTest::newRow("mail program's address book")
        << QByteArray("dn: cn=contact number one,mail=one@example.com\n"
                      "objectclass: top\nobjectclass: person\nobjectclass: organizationalPerson\n"
                      "objectclass: inetOrgPerson\nobjectclass: mozillaAbPersonAlpha\n"
                      "givenName: contact\nsn: number one\ncn: contact number one\nmozillaNickname: one\n"
                      "mail: one@example.com\nmozillaSecondEmail: first@example.org\nmodifytimestamp: 0Z\n"
                      "telephoneNumber: 021 111\nhomePhone: 021 222\nfacsimiletelephonenumber: 021 333\n"
                      "mobile: 0722 444\nmozillaHomeStreet: Str. Mare 1\nmozillaHomeLocalityName: Brasov\n"
                      "mozillaHomePostalCode: 500030\nmozillaHomeCountryName: Romania\n"
                      "street: Calea Victoriei 2\nl: Bucuresti\ntitle: inginer\no: Firma\nou: Vanzari\n"
                      "birthyear: 1980\nbirthmonth: 02\nbirthday: 03\n"
                      "mozillaCustom3:: Y3VzdG9tDTM=\ndescription: nota\n"
                      "\n"
                      "dn: cn=Prieteni\nobjectclass: top\nobjectclass: groupOfNames\ncn: Prieteni\n"
                      "member: cn=contact number one,mail=one@example.com\n\n")
        << QList<Fields>{{"contact number one", "021 111", "one@example.com", "0722 444",
                          "Str. Mare 1, 500030 Brasov, Romania",
                          "nota; Porecla: one; E-mail: first@example.org; Telefon: 021 222; Fax: 021 333; "
                          "Functie: inginer; mozillaCustom3: custom 3; Adresa serviciu: Calea Victoriei 2, Bucuresti; "
                          "Organizatie: Firma, Vanzari; Zi de nastere: 1980-02-03"}}
        << 1;
    // A fold drops the break and one blank, so two blanks after the break leave one between the
    // words. The dc and ou records give the count of 2; neither the version line nor the extra
    // empty line adds to it. The photo's URL and the password leave no trace in the entry, and the
    // '$' in the postal address becomes a comma and a blank.
    QTest::newRow("directory server: version, comments, folds, base64, a URL, units")
        << QByteArray("# extended LDIF\r\n#\r\n# a comment that goes\r\n  on in a folded line\r\nversion: 1\r\n\r\n"
                      "dn: dc=example,dc=com\r\nobjectClass: dcObject\r\nobjectClass: organization\r\no: Example\r\n\r\n"
                      "dn: ou=People,dc=example,dc=com\r\nobjectClass: organizationalUnit\r\nou: People\r\n\r\n"
                      "dn:: Y249xZ50ZWZhbiBEdW1pdHJlc2N1LG91PVBlb3BsZSxkYz1leGFtcGxlLGRjPWNvbQ==\r\n"
                      "objectClass: inetOrgPerson\r\n"
                      "cn:: xZ50ZWZhbiBEdW1pdHJlc2N1\r\nsn: Dumitrescu\r\n"
                      "displayName: \xC5\x9E" "tefan\r\n  Dumitrescu\r\n"
                      "mail: stefan@example.com\r\njpegPhoto:< file:///etc/passwd\r\n"
                      "userPassword:: e1NTSEF9c2VjcmV0\r\n"
                      "homePostalAddress: Str. Lunga 5$500100 Brasov\r\n"
                      "description: r\xC3\xA2nd unu\r\n  r\xC3\xA2nd doi\r\n\r\n\r\n"
                      "dn: uid=ana,ou=People,dc=example,dc=com\r\nobjectClass: person\r\n"
                      "givenName: Ana\r\nsn: Pop\r\ntelephoneNumber: +40 21 555\r\n"
                      "# search result\r\n")
        << QList<Fields>{{"\xAAtefan Dumitrescu", "", "stefan@example.com", "", "Str. Lunga 5, 500100 Brasov",
                          "r\xE2nd unu r\xE2nd doi"},
                         {"Ana Pop", "+40 21 555", "", "", "", ""}}
        << 2;
    // A record without object classes still counts as a person, but one with a changetype does
    // not: its 0755 must not replace or join Ion's 0744.
    QTest::newRow("no object classes, a change record")
        << QByteArray("dn: cn=Ion\ncn: Ion\nmobile: 0744\n\n"
                      "dn: cn=Ion\nchangetype: modify\nreplace: mobile\nmobile: 0755\n-\n\n")
        << QList<Fields>{{"Ion", "", "", "0744", "", ""}}
        << 1;
    // displayName wins although a cn comes before it. Both cn values then go to the note, the
    // later one first.
    QTest::newRow("display name and another cn")
        << QByteArray("dn: cn=Pop Ana\nobjectclass: person\ncn: Pop Ana\ndisplayName: Ana Pop\ncn: Ana\n"
                      "mail:  ana@example.ro \n")
        << QList<Fields>{{"Ana Pop", "", "ana@example.ro", "", "", "Nume: Ana; Nume: Pop Ana"}}
        << 0;
    QTest::newRow("an e-mail with control characters around it")
        << QByteArray("dn: cn=A\nobjectclass: person\ncn: A\nmail:: ASBhQHguZXhhbXBsZS5ybwk=\n")
        << QList<Fields>{{"A", "", "a@x.example.ro", "", "", ""}} << 0;
}

void TestLdif::records()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Fields>, entries);
    QFETCH(int, notPeople);
    const ContactRead r = read(file);
    QCOMPARE(entriesOf(r), entries);
    QCOMPARE(r.notPeople, notPeople);
    // A last record with no empty line after it is complete, as in the directory server's file, so
    // it must not be reported as cut.
    QVERIFY(!r.cut);
}

// Which reader a file goes to: LDIF by its first record, never a CSV of one
// column; a file of "name: value" lines is no CSV without a header either.
void TestLdif::detection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ldif");
    QTest::addColumn<QByteArray>("firstName");  // empty: refused
    QTest::newRow("dn first") << QByteArray("dn: cn=A\ncn: A\nmail: a@x.ro\n") << true << QByteArray("A");
    QTest::newRow("after comments and version")
        << QByteArray("# export\nversion: 1\n\ndn: cn=A\ncn: A\nmail: a@x.ro\n") << true << QByteArray("A");
    // The attribute's name is matched in either case, and the double colon of a base64 value
    // counts as well.
    QTest::newRow("DN in capitals, base64") << QByteArray("DN:: Y249QQ==\ncn: A\nmail: a@x.ro\n") << true << QByteArray("A");
    // The blank before BEGIN:VCARD makes it part of the description, so a search for those words
    // alone would pick the wrong reader.
    QTest::newRow("a folded description that starts a card")
        << QByteArray("dn: cn=A\ncn: A\nmail: a@x.ro\ndescription: x\n BEGIN:VCARD\n") << true << QByteArray("A");
    QTest::newRow("a CSV") << QByteArray("Name,Phone\nA,1\n") << false << QByteArray("A");
    QTest::newRow("name: value lines without dn")
        << QByteArray("objectclass: top\ncn: contact number one\nmail: one@example.com\ntelephoneNumber: 0722 111 222\n"
                      "mozillaCustom3:: Y3VzdG9tDTM=\n")
        << false << QByteArray();
}

void TestLdif::detection()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ldif);
    QFETCH(QByteArray, firstName);
    const std::string_view bytes(file.constData(), std::size_t(file.size()));
    QCOMPARE(looksLikeLdif(bytes), ldif);
    // With no name expected, readContacts has to throw, and there is no result left to check.
    if (firstName.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(ImportError, readContacts(bytes));
        return;
    }
    const ContactRead r = readContacts(bytes);
    QVERIFY(!r.headerless);
    QCOMPARE(QByteArray::fromStdString(r.entries.at(0).name()), firstName);
}

// What a mail program's import expects: its DN, its object classes, given
// and family name, base64 for what is not plain ASCII text, lines folded.
void TestLdif::exportedText()
{
    // Each entry is there for one rule: plain ASCII, a comma and a letter outside ASCII, no name,
    // and a note too long for one line.
    PhoneList list;
    list.appendEntries({entryOf({"Ana Maria Pop", "021 555", "ana@x.ro", "0722", "Str. Mare 1, Brasov", "nota"}),
                        entryOf({"\xAAtefan, Dumitrescu", "", "", "", "", " blank first"}),
                        entryOf({"", "1"}),
                        entryOf({"Lung", "", "", "", "", QByteArray(100, 'x')})});
    const QByteArray text = QByteArray::fromStdString(ldifText(list));
    // The last word becomes sn and the words before it givenName, and the address stays whole in
    // the street attribute.
    QVERIFY2(text.startsWith("dn: cn=Ana Maria Pop,mail=ana@x.ro\r\nobjectclass: top\r\nobjectclass: person\r\n"
                             "objectclass: organizationalPerson\r\nobjectclass: inetOrgPerson\r\n"
                             "objectclass: mozillaAbPersonAlpha\r\ngivenName: Ana Maria\r\nsn: Pop\r\n"
                             "cn: Ana Maria Pop\r\nhomePhone: 021 555\r\nmail: ana@x.ro\r\nmobile: 0722\r\n"
                             "mozillaHomeStreet: Str. Mare 1, Brasov\r\ndescription: nota\r\n\r\n"),
             text.constData());
    const QByteArray stefan = QStringLiteral("\u015Etefan, Dumitrescu").toUtf8();
    // In the DN the comma is escaped before the base64 is made; the cn below holds the same name
    // without the backslash.
    QVERIFY(text.contains("dn:: " + ("cn=" + QByteArray(stefan).replace(",", "\\,")).toBase64() + "\r\n"));
    QVERIFY(text.contains("cn:: " + stefan.toBase64() + "\r\n"));
    // A comma in the name puts the family name first, so the part after it is the given name.
    QVERIFY(text.contains("givenName: Dumitrescu\r\nsn:: " + QByteArray("\xC5\x9E" "tefan").toBase64() + "\r\n"));
    // A reader drops blanks after the colon, so a value that starts with one survives only as
    // base64.
    QVERIFY(text.contains("description:: " + QByteArray(" blank first").toBase64() + "\r\n"));
    QVERIFY(text.contains("dn: uid="));
    // The head "description: " takes 13 of the 76 octets, which leaves 63 for the first line and
    // 37 of the 100 for the folded one.
    QVERIFY(text.contains("description: " + QByteArray(63, 'x') + "\r\n " + QByteArray(37, 'x') + "\r\n"));
    for (const QByteArray &line : text.split('\n'))
        QVERIFY2(line.size() <= 77, line.constData());  // 76 octets and the CR
}

// A record of a million attributes keeps an entry's worth of them.
void TestLdif::hostileRecordStaysSmall()
{
    QByteArray file("dn: cn=A\nobjectclass: person\ncn: A\n");
    const QByteArray line = "x-" + QByteArray(1000, 'y') + ": " + QByteArray(1000, 'z') + "\n";
    // Each line is 2005 bytes, so the record grows to about 6 MB.
    for (int i = 0; i < 3000; ++i)
        file += line;
    file += "objectclass: inetOrgPerson\nmail: a@x.ro\n";
    const ContactRead r = read(file);
    QCOMPARE(r.entries.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(r.entries[0].name()), QByteArray("A"));
    QVERIFY(r.entries[0].fields[FieldNote].size() <= std::size_t(MaxImportedEntryBytes));
    // The count is of entries shortened, not of the attributes that did not fit.
    QCOMPARE(r.shortened, 1);
}

QTEST_GUILESS_MAIN(TestLdif)
#include "tst_ldif.moc"
