/*
 * Checks the vCard reader, the writer and the editor of a single card. Files go in through
 * readVCards, or through readContacts, which has to pick the vCard reader first, and come out as a
 * ContactRead whose entries are compared in the book's code page. The edit tests pass a card and
 * an entry to editVCardFields and read the result back, so reader and editor must agree on which
 * line feeds which field. What has no field of its own ends in the note behind a label, in the
 * built-in Romanian words unless a test passes other ImportLabels. Two tests use inputs large
 * enough to show a cost per line in time or memory.
 */
#include "iotest.h"
#include "io/contactfile.h"
#include "io/vcard.h"
#include "lang/texttable.h"
#include "core/phonelist.h"

#include "core/fieldtext.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

// The slots run in the order declared here, not in that of the definitions below. None needs
// another to have run: the one text they share, phoneCard, is const, and the memory test resets
// the process's peak itself.
class TestVCard : public QObject {
    Q_OBJECT

private slots:
    void noteLabelsOfTheLanguage();
    void cards_data();
    void cards();
    void cutInsideACard();
    void controlsLeaveAsBlanks();
    void typeSpellings_data();
    void typeSpellings();
    void phones_data();
    void phones();
    void linesOutsideCards_data();
    void linesOutsideCards();
    void lineBreaks_data();
    void lineBreaks();
    void noteKeepsWhatAPersonReads_data();
    void noteKeepsWhatAPersonReads();
    void escapesByVersion_data();
    void escapesByVersion();
    void softBreaksAfterALongHead();
    void unknownPropertiesHoldNoMemory();
    void editChangesOnlyTheFieldsLines_data();
    void editChangesOnlyTheFieldsLines();
    void editOfAnUnchangedEntryKeepsTheCard();
    void singleCardRoundTrip();
    void eightBitCharsets_data();
    void eightBitCharsets();
    void addresses_data();
    void addresses();
    void whatRealFilesShow_data();
    void whatRealFilesShow();
};

namespace {

// One card around the given lines, read the way an import reads a file.
ContactRead readCard(const QByteArray &lines)
{
    // The lines must end in a break, or the last one would run into END:VCARD. They may hold a
    // BEGIN:VCARD of their own, which is how one row of whatRealFilesShow makes two cards.
    const QByteArray file = "BEGIN:VCARD\r\n" + lines + "END:VCARD\r\n";
    return readContacts(std::string_view(file.constData(), std::size_t(file.size())));
}

// With no entry this gives a text no row expects, so the comparison fails with a readable message
// and nothing is indexed out of range.
QByteArray field(const ContactRead &read, int field)
{
    return read.entries.empty() ? QByteArray("(no entry)") : QByteArray::fromStdString(read.entries[0].fields[field]);
}

} // namespace

// Sample files written for these tests after the examples of the vCard
// documents: a phone's 2.1 export, a 3.0 export, a 4.0 card.
void TestVCard::cards_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Fields>>("entries");
    // The number of flags set in transliterated, that is, of entries whose text had to change to
    // fit the code page.
    QTest::addColumn<int>("lossy");
    // The number of cards left out because nothing in them makes a contact.
    QTest::addColumn<int>("empty");

    // In the second card a soft break falls between the two bytes of one letter, C3 and A2, so
    // lines have to be joined before the bytes are decoded. The third card has no FN, and its name
    // is built from N with the given name first. Of two cell numbers the first takes the mobile
    // field and the second goes to the note. The letters with a comma below become the code page's
    // ones with a cedilla, and that does not count as lossy.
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
                "Prima linie a doua; Mobil: 0744 000 222"},
               {"Ion \xAA" "erban", "", "", "", "", ""},
           }
        << 0 << 0;

    // A fold drops the break and exactly one blank or tab: the number goes on right after its
    // hyphen, while the note, folded with two blanks, keeps one before "colon". The group prefix
    // item1 does not hide the property's name, and begin, version and n in small letters count
    // too. An escaped line break becomes a blank, as a field holds one line.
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
                "Organizatie: Lotus Development Corporation; Fax serviciu: +1-919-676-9564; "
                "E-mail: fdawson@earthlink.net; Web: http://home.earthlink.net/~fdawson"},
               {"Tim Howes", "", "howes@netscape.com", "+1-415-937-3419", "",
                "Line one line two, with comma; and semi colon \\ backslash"},
           }
        << 0 << 0;

    // The scheme "tel:" is dropped but the extension after the number stays. In the note the
    // Romanian letter exists in the code page and the Chinese one does not; it becomes "li", which
    // makes the one lossy entry. The second card has only a note, which is not enough for a
    // contact, so it is counted as empty.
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
                "Prima not\xE3 li; Zi de nastere: --0203"},
           }
        << 1 << 1;
    // Whether a card is empty is decided after the conversion: the first two have an FN, and one
    // even a TEL, but nothing of them is left. The third keeps the blank that followed the emoji
    // and is lossy. The two cards left out do not add to the lossy count.
    QTest::newRow("names whose text all vanishes: left out, counted")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xF0\x9F\x98\x80\xF0\x9F\x8E\x89\r\nNOTE:party\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE2\x80\x8B\r\nTEL:\xF0\x9F\x93\x9E\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xF0\x9F\x98\x80 Ana\r\nEND:VCARD\r\n")
        << QList<Fields>{{" Ana", "", "", "", "", ""}} << 1 << 2;
}

void TestVCard::cards()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Fields>, entries);
    QFETCH(int, lossy);
    QFETCH(int, empty);
    // The string made here is gone after this statement, so the entries compared below must hold
    // their own text.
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
    // The second card meets the end of the text before any END, which is what cut reports.
    QVERIFY(read.cut);

    // A card inside a card (a 2.1 AGENT) adds nothing of its own.
    const QByteArray nested = "BEGIN:VCARD\r\nFN:Ana\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nTEL:9\r\n"
                              "END:VCARD\r\nTEL:1\r\nEND:VCARD\r\n";
    // The inner END closes only the inner card, so the TEL after it is still Ana's, while Agent
    // and 9 appear nowhere. It is the empty AGENT line before BEGIN that makes the card an inner
    // one; without it a BEGIN starts a new card, as linesOutsideCards shows.
    const ContactRead inner = readVCards(nested.toStdString());
    QCOMPARE(entriesOf(inner), (QList<Fields>{{"Ana", "1", "", "", "", ""}}));
    QVERIFY(!inner.cut);
}

void TestVCard::typeSpellings_data()
{
    QTest::addColumn<QByteArray>("tel");
    // Says which field must get the number 5: the mobile when true, the phone when false.
    QTest::addColumn<bool>("cell");
    QTest::newRow("2.1 bare") << QByteArray("TEL;CELL:5") << true;
    QTest::newRow("3.0 list") << QByteArray("TEL;TYPE=voice,cell:5") << true;
    QTest::newRow("3.0 repeated") << QByteArray("TEL;TYPE=VOICE;TYPE=CELL:5") << true;
    QTest::newRow("4.0 quoted") << QByteArray("TEL;TYPE=\"cell,text\":5") << true;
    QTest::newRow("lower-case key") << QByteArray("tel;type=Cell:5") << true;
    // The type may be repeated, and "pref" among the types says nothing about the kind of number.
    QTest::newRow("grouped") << QByteArray("item3.TEL;type=CELL;type=pref:5") << true;
    QTest::newRow("home") << QByteArray("TEL;TYPE=home:5") << false;
    QTest::newRow("no type") << QByteArray("TEL:5") << false;
    // Types are compared as whole words; a search for "cell" inside the text would take this for a
    // mobile.
    QTest::newRow("cellar is no cell") << QByteArray("TEL;TYPE=cellar:5") << false;
}

void TestVCard::typeSpellings()
{
    QFETCH(QByteArray, tel);
    QFETCH(bool, cell);
    const QByteArray file = "BEGIN:VCARD\r\nFN:X\r\n" + tel + "\r\nEND:VCARD\r\n";
    const ContactRead read = readVCards(file.toStdString());
    QCOMPARE(read.entries.size(), std::size_t(1));
    // Both fields are checked, so a number copied into the two of them fails as well.
    QCOMPARE(QByteArray::fromStdString(read.entries[0].fields[FieldMobile]), QByteArray(cell ? "5" : ""));
    QCOMPARE(QByteArray::fromStdString(read.entries[0].fields[FieldPhone]), QByteArray(cell ? "" : "5"));
}

// Which number takes which field, and the rest in the note with a word for
// its kind, in the order met.
void TestVCard::phones_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("phone");
    QTest::addColumn<QByteArray>("mobile");
    QTest::addColumn<QByteArray>("note");
    // A fax takes the phone field only when the card has no other number. Here the voice number
    // takes it although the fax comes first.
    QTest::newRow("fax before the voice number") << QByteArray("TEL;TYPE=fax,work:1\nTEL;TYPE=work,voice:2\n")
                                                 << QByteArray("2") << QByteArray() << QByteArray("Fax serviciu: 1");
    // A cell number is enough to keep the fax out of the phone field, which then stays empty.
    QTest::newRow("a fax and a cell") << QByteArray("TEL;TYPE=FAX:1\nTEL;TYPE=CELL:2\n") << QByteArray()
                                      << QByteArray("2") << QByteArray("Fax: 1");
    QTest::newRow("a pager after the voice number") << QByteArray("TEL;TYPE=voice:1\nTEL;TYPE=pager:2\n")
                                                    << QByteArray("1") << QByteArray() << QByteArray("Pager: 2");
    // With nothing else in the card the fax is the phone, and the note does not repeat it.
    QTest::newRow("only a fax") << QByteArray("VERSION:2.1\nTEL;FAX;WORK:1\n") << QByteArray("1") << QByteArray()
                                << QByteArray();
    // Preference also decides between two faxes, so the second one wins over the order of the
    // lines.
    QTest::newRow("the preferred of two faxes") << QByteArray("TEL;TYPE=fax:1\nTEL;TYPE=fax,pref:2\n")
                                                << QByteArray("2") << QByteArray() << QByteArray("Fax: 1");
    QTest::newRow("3.0 TYPE=pref picks the voice number")
        << QByteArray("TEL;TYPE=home:1\nTEL;TYPE=work,pref:2\n") << QByteArray("2") << QByteArray()
        << QByteArray("Telefon acasa: 1");
    // A lower PREF is preferred and a number without one comes last, so 2 takes the field. The
    // other two go to the note in the order of their lines, 1 and then 3, not in the order of
    // preference.
    QTest::newRow("4.0 PREF=1 before PREF=2 and none")
        << QByteArray("VERSION:4.0\nTEL;TYPE=home;PREF=2:1\nTEL;TYPE=voice:3\nTEL;TYPE=work;PREF=1:2\n")
        << QByteArray("2") << QByteArray() << QByteArray("Telefon acasa: 1; Telefon: 3");
    QTest::newRow("2.1 bare PREF picks the cell") << QByteArray("VERSION:2.1\nTEL;CELL:1\nTEL;CELL;PREF:2\n")
                                                  << QByteArray() << QByteArray("2") << QByteArray("Mobil: 1");
    // Preference chooses only among numbers for the same field; a preferred cell does not push the
    // home number out of the phone field.
    QTest::newRow("a preferred cell stays a cell") << QByteArray("TEL;TYPE=cell,pref:1\nTEL;TYPE=home:2\n")
                                                   << QByteArray("2") << QByteArray("1") << QByteArray();
    // Three spellings of the same kind: the first number takes the field and the other two are
    // labelled alike.
    QTest::newRow("iPhone and other mobile spellings")
        << QByteArray("TEL;TYPE=IPHONE:1\nitem1.TEL;type=x-mobile:2\nTEL;TYPE=MOBILE:3\n") << QByteArray()
        << QByteArray("1") << QByteArray("Mobil: 2; Mobil: 3");
    // Which number takes the phone field is known only once the whole card is read, since the fax
    // would have kept it without the work number. Still the fax stands before the organization in
    // the note, because its line came before ORG.
    QTest::newRow("left-over numbers keep their place")
        << QByteArray("NOTE:n\nTEL;TYPE=fax:1\nORG:O\nTEL;TYPE=work:2\nTEL;TYPE=home:3\n") << QByteArray("2")
        << QByteArray() << QByteArray("n; Fax: 1; Organizatie: O; Telefon acasa: 3");
}

void TestVCard::phones()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, phone);
    QFETCH(QByteArray, mobile);
    QFETCH(QByteArray, note);
    // The FN gives each card a name, so it is kept whatever becomes of its numbers. A VERSION in
    // the row comes after it and still holds for the TEL lines.
    const ContactRead read = readCard("FN:X\n" + lines);
    QCOMPARE(read.entries.size(), std::size_t(1));
    QCOMPARE(field(read, FieldPhone), phone);
    QCOMPARE(field(read, FieldMobile), mobile);
    QCOMPARE(field(read, FieldNote), note);
}

// Lines outside cards are skipped, and one bad card never costs the cards
// after it.
void TestVCard::linesOutsideCards_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Fields>>("entries");
    QTest::addColumn<bool>("cut");
    // The file does not start with BEGIN:VCARD, and readContacts must still choose the vCard
    // reader.
    QTest::newRow("a line before the first card")
        << QByteArray("ENCODING:UTF-8\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Pop;Ana\r\nEND:VCARD\r\n")
        << QList<Fields>{{"Ana Pop", "", "", "", "", ""}} << false;
    // The TEL:9 after an END belongs to no card; it must go neither to Ana before it nor to Bogdan
    // after it.
    QTest::newRow("lines between and after cards")
        << QByteArray("Exported contacts\nBEGIN:VCARD\nFN:Ana\nEND:VCARD\nTEL:9\nnot a card\n"
                      "BEGIN:VCARD\nFN:Bogdan\nEND:VCARD\n-- end --\n")
        << QList<Fields>{{"Ana", "", "", "", "", ""}, {"Bogdan", "", "", "", "", ""}} << false;
    // An END with a full stop or blanks after it still closes the card. If it did not, Ana's card
    // would run on to the next BEGIN.
    QTest::newRow("END:VCARD. and end:vcard with blanks")
        << QByteArray("BEGIN:VCARD\r\nFN:Ana\r\nEND:VCARD.\r\nBEGIN:VCARD\r\nFN:Bogdan\r\nend:vcard  \r\n")
        << QList<Fields>{{"Ana", "", "", "", "", ""}, {"Bogdan", "", "", "", "", ""}} << false;
    // By the rule of soft breaks the END would become part of the note and the card would stay
    // open. A line that ends a card is therefore never joined to the one before it.
    QTest::newRow("a soft break just before END:VCARD")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ana\r\nNOTE;ENCODING=QUOTED-PRINTABLE:not=C4=83=\r\n"
                      "END:VCARD\r\nBEGIN:VCARD\r\nFN:Bogdan\r\nEND:VCARD\r\n")
        << QList<Fields>{{"Ana", "", "", "", "", "not\xE3"}, {"Bogdan", "", "", "", "", ""}} << false;
    // The same holds for BEGIN. Ana's card has no END at all, yet it is kept, because the next
    // card's BEGIN closes it.
    QTest::newRow("a soft break just before BEGIN:VCARD")
        << QByteArray("BEGIN:VCARD\r\nFN:Ana\r\nNOTE;QUOTED-PRINTABLE:nota=\r\n"
                      "BEGIN:VCARD\r\nFN:Bogdan\r\nEND:VCARD\r\n")
        << QList<Fields>{{"Ana", "", "", "", "", "nota"}, {"Bogdan", "", "", "", "", ""}} << false;
    // A card closed by the next BEGIN is not a cut one: both entries are there and cut stays
    // false. Compare the row "cut in the last card", where the text itself ends.
    QTest::newRow("a card that never ends")
        << QByteArray("BEGIN:VCARD\nFN:Ana\nTEL:1\nBEGIN:VCARD\nFN:Bogdan\nTEL:2\nEND:VCARD\n")
        << QList<Fields>{{"Ana", "1", "", "", "", ""}, {"Bogdan", "2", "", "", "", ""}} << false;
    // Only the first of the two BEGIN lines after Ana's starts an inner card. Once her own END is
    // met the next one is a card of its own, so the nesting must be back at its start by then.
    QTest::newRow("a 2.1 AGENT's card stays inside its card")
        << QByteArray("BEGIN:VCARD\nFN:Ana\nAGENT:\nBEGIN:VCARD\nFN:Agent\nTEL:9\nEND:VCARD\nTEL:1\nEND:VCARD\n"
                      "BEGIN:VCARD\nFN:Bogdan\nEND:VCARD\n")
        << QList<Fields>{{"Ana", "1", "", "", "", ""}, {"Bogdan", "", "", "", "", ""}} << false;
    // Nothing follows to close Bogdan's card, so its lines may be incomplete; the card is dropped
    // and cut is set.
    QTest::newRow("cut in the last card")
        << QByteArray("x\nBEGIN:VCARD\nFN:Ana\nEND:VCARD\nBEGIN:VCARD\nFN:Bogdan\n")
        << QList<Fields>{{"Ana", "", "", "", "", ""}} << true;
}

void TestVCard::linesOutsideCards()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Fields>, entries);
    QFETCH(bool, cut);
    const ContactRead read = readContacts(std::string_view(file.constData(), std::size_t(file.size())));
    QCOMPARE(entriesOf(read), entries);
    QCOMPARE(read.cut, cut);
}

// Any break ends a line, as in every text the program reads; unlike the
// phone book and language files, a NUL does not end a card's text.
void TestVCard::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Fields>>("entries");
    QTest::newRow("lone CR") << QByteArray("BEGIN:VCARD\rFN:Ana\rTEL:1\rEND:VCARD\r")
                             << QList<Fields>{{"Ana", "1", "", "", "", ""}};
    // The END is the last thing in the text, with no break after it, and the card is complete all
    // the same.
    QTest::newRow("mixed, no break at the end")
        << QByteArray("BEGIN:VCARD\r\nFN:Ana\rTEL:1\nEMAIL:a@b.ro\r\nEND:VCARD")
        << QList<Fields>{{"Ana", "1", "a@b.ro", "", "", ""}};
    // The break before a fold may be a CR or an LF, and the character dropped after it a blank or
    // a tab: "An" and "a" give "Ana", "un" and "doi" give "undoi".
    QTest::newRow("folds after CR and after LF")
        << QByteArray("BEGIN:VCARD\nFN:An\r a\rNOTE:un\n\tdoi\nEND:VCARD\n")
        << QList<Fields>{{"Ana", "", "", "", "", "undoi"}};
    // The first CR ends the FN line, and the CR LF after it ends an empty one. The blank that
    // follows then continues the empty line and not the name, so "a" is lost and the name stays
    // "An".
    QTest::newRow("CR CR LF: an empty line stops a fold")
        << QByteArray("BEGIN:VCARD\r\nFN:An\r\r\n a\r\nTEL:1\r\nEND:VCARD\r\n")
        << QList<Fields>{{"An", "1", "", "", "", ""}};
    // Here the LF ends the name and the CR the empty line. Only CR LF, in that order, counts as
    // one break.
    QTest::newRow("LF CR: an empty line stops a fold")
        << QByteArray("BEGIN:VCARD\nFN:An\n\r a\nTEL:1\nEND:VCARD\n")
        << QList<Fields>{{"An", "1", "", "", "", ""}};
    // The size is given because the literal holds a NUL, where a plain conversion would stop. It
    // is 13 + 8 + 10 + 7 + 11 = 49 bytes for the five lines, and has to be counted again when the
    // text changes.
    QTest::newRow("lines after a NUL are read")
        << QByteArray("BEGIN:VCARD\r\nFN:Ana\r\nX-JUNK:\0\r\nTEL:1\r\nEND:VCARD\r\n", 49)
        << QList<Fields>{{"Ana", "1", "", "", "", ""}};
}

void TestVCard::lineBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Fields>, entries);
    const ContactRead read = readVCards(std::string_view(file.constData(), std::size_t(file.size())));
    QCOMPARE(entriesOf(read), entries);
    QVERIFY(!read.cut);
}

// Only what a person reads reaches the note, labelled, in the order met.
void TestVCard::noteKeepsWhatAPersonReads_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("note");
    // Only the note is compared. The LABEL is not in it because, in a card without an ADR, it is
    // the address and goes to that field.
    QTest::newRow("a mail program's layout and identifiers")
        << QByteArray("VERSION:2.1\r\nN:Pop;Ana\r\nNOTE:Vecin\r\n"
                      "X-MS-OL-DESIGN;CHARSET=utf-8:<card xmlns=\"http://schemas.example.com/card\" ver=\"1.0\" "
                      "layout=\"left\"><img xmlns=\"\" align=\"fit\" area=\"16\" use=\"cardpicture\"/></card>\r\n"
                      "X-MS-OL-DEFAULT-POSTAL-ADDRESS:0\r\nREV:20240101T101010Z\r\nUID:7a1b2c\r\n"
                      "PRODID:-//Example//Mail 16//EN\r\nLABEL;WORK;ENCODING=QUOTED-PRINTABLE:Str. Mare 1=0D=0AIasi\r\n")
        << QByteArray("Vecin");
    // Nothing here is worth a label, so the note must be empty, without even a separator left
    // over.
    QTest::newRow("a phone's extras, pictures, sounds and keys")
        << QByteArray("VERSION:3.0\nFN:Ana\nX-IRMC-LUID:000200000134\n"
                      "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Ani;1;;;;;;;;;;;;;\n"
                      "X-ABUID:5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE\\:ABPerson\nX-PHONETIC-FIRST-NAME:A-na\n"
                      "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\n"
                      "LOGO;VALUE=uri:http://example.com/logo.png\nSOUND;VALUE=uri:http://example.com/ana.ogg\n"
                      "KEY;TYPE=PGP:http://example.com/key.asc\nGEO:45.65;25.6\nTZ:+02:00\nSORT-STRING:Pop\n"
                      "CLIENTPIDMAP:1;urn:uuid:3df403f4\nKIND:individual\nGENDER:F\nLANG:ro\n"
                      "X-SOCIALPROFILE;type=twitter:http://example.com/ana\n")
        << QByteArray();
    // The card's own NOTE comes first although its line is the last; the labelled parts follow in
    // the order of theirs. The semicolon between the parts of ORG and the comma of a list both
    // come out as a comma and a blank.
    QTest::newRow("labelled, in the order met")
        << QByteArray("VERSION:3.0\nFN:Ana\nBDAY:1980-05-01\nORG:Vantro SRL;Vanzari\nTITLE:Sef\\, vanzari\n"
                      "NICKNAME:Ani,Anuta\nURL:http\\://example.ro\nCATEGORIES:Familie,Prieteni\nNOTE:prima\n")
        << QByteArray("prima; Zi de nastere: 1980-05-01; Organizatie: Vantro SRL, Vanzari; Functie: Sef, vanzari; "
                      "Porecla: Ani, Anuta; Web: http://example.ro; Categorii: Familie, Prieteni");
    // The first e-mail and the first address take the fields, so only the later ones are labelled.
    // A type of work adds its word to the label, and an e-mail without a type gets the plain one.
    QTest::newRow("extra e-mails and addresses, by where")
        << QByteArray("VERSION:3.0\nFN:Ana\nEMAIL;TYPE=home:a@example.ro\nEMAIL;TYPE=work:b@example.ro\n"
                      "ADR;TYPE=home:;;Str. Mare 1;Cluj\nADR;TYPE=work:;;Str. Mica 2;Iasi\nEMAIL:c@example.ro\n")
        << QByteArray("E-mail serviciu: b@example.ro; Adresa serviciu: Str. Mica 2, Iasi; E-mail: c@example.ro");
}

void TestVCard::noteKeepsWhatAPersonReads()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, note);
    const ContactRead read = readCard(lines);
    QCOMPARE(read.entries.size(), std::size_t(1));
    QCOMPARE(field(read, FieldNote), note);
}

// 2.1 knows only "\;"; 3.0 and 4.0 know \n, \\, \, and \; too. A card
// without VERSION is read by 3.0's rules until it shows syntax only 2.1
// has (a bare type, quoted-printable).
void TestVCard::escapesByVersion_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("note");
    const QByteArray value = "A;B\\C\\;D:E\\\\";
    const QByteArray text = "NOTE:x\\ny\\\\z\\,w\\;v\n";
    // The backslash before C and the two at the end stay as they are, and so does the \n in the
    // note, which is no line break here. The one before the comma goes even in 2.1.
    QTest::newRow("2.1") << "VERSION:2.1\nN:" + value + "\n" + text << QByteArray("B\\C;D:E\\\\ A")
                         << QByteArray("x\\ny\\\\z,w;v");
    // The backslash before C stands for nothing in 3.0 and is dropped with C kept, the two at the
    // end become one, and the \n in the note becomes a blank.
    QTest::newRow("3.0") << "VERSION:3.0\nN:" + value + "\n" + text << QByteArray("BC;D:E\\ A")
                         << QByteArray("x y\\z,w;v");
    QTest::newRow("4.0") << "VERSION:4.0\nN:" + value + "\n" + text << QByteArray("BC;D:E\\ A")
                         << QByteArray("x y\\z,w;v");
    QTest::newRow("no version") << "N:" + value + "\n" + text << QByteArray("BC;D:E\\ A") << QByteArray("x y\\z,w;v");
    // The bare CELL stands before N and NOTE, so both are read by 2.1's rules. The values are
    // those of the row "2.1".
    QTest::newRow("no version, 2.1's bare type") << "TEL;CELL:1\nN:" + value + "\n" + text
                                                 << QByteArray("B\\C;D:E\\\\ A") << QByteArray("x\\ny\\\\z,w;v");
    // The N line itself shows the 2.1 syntax, and its own value is already read by those rules.
    // The NOTE after it, with nothing special in its head, keeps both backslashes.
    QTest::newRow("no version, quoted-printable")
        << QByteArray("N;ENCODING=QUOTED-PRINTABLE:Pop\\;escu;=C8=98tefan\nNOTE:a\\\\b\n")
        << QByteArray("\xAAtefan Pop;escu") << QByteArray("a\\\\b");
}

void TestVCard::escapesByVersion()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, note);
    const ContactRead read = readCard(lines);
    QCOMPARE(read.entries.size(), std::size_t(1));
    QCOMPARE(field(read, FieldName), name);
    QCOMPARE(field(read, FieldNote), note);
}

// A quoted-printable property with a long text before its ':' and many
// soft breaks: each break once scanned that text again, which took many
// minutes at this size. The card after it is read too.
void TestVCard::softBreaksAfterALongHead()
{
    const int breaks = 20000;
    // Scanning the head again at each of the 20000 breaks would mean 90 thousand million
    // characters, against the 4.6 million the file has.
    std::string file = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ana\r\nNOTE;X-LONG=" + std::string(4'500'000, 'p')
                       + ";ENCODING=QUOTED-PRINTABLE:";
    // The code =62 is the letter b, so each line gives "ab" and ends in a soft break.
    for (int i = 0; i < breaks; ++i)
        file += "a=62=\r\n";
    // The last soft break joins an empty line to the value, which ends it, so the END stands on a
    // line of its own.
    file += "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Bogdan\r\nEND:VCARD\r\n";
    const ContactRead read = readContacts(file);
    QCOMPARE(read.entries.size(), std::size_t(2));
    // All 40000 characters have to arrive; a reader that saved time by giving up on the long
    // property would fail here.
    QCOMPARE(read.entries[0].fields[FieldNote], [&] {
        std::string ab;
        for (int i = 0; i < breaks; ++i)
            ab += "ab";
        return ab;
    }());
    QCOMPARE(read.entries[1].name(), std::string("Bogdan"));
}

namespace {

// The process's peak resident memory in bytes since the last reset; -1
// where the system cannot tell.
qint64 peakResident()
{
    // Linux offers this file; where it cannot be opened the answer is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeakResident()
{
    // Writing 5 makes Linux set the peak back to what is resident now. The file is closed when the
    // function returns, so the write has reached the system before the caller reads the peak.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

// One card with millions of properties that are left out: the reader holds
// nothing per line or per property, so its memory does not grow with them.
void TestVCard::unknownPropertiesHoldNoMemory()
{
    // Each line is 7 bytes, so the text is about 21 MB.
    const int properties = 3'000'000;
    std::string file = "BEGIN:VCARD\r\nFN:Ana\r\n";
    // The 16 bytes leave room for the END line. Growing the string step by step would leave freed
    // blocks behind that the reader could use without the peak rising.
    file.reserve(file.size() + std::size_t(properties) * 7 + 16);
    for (int i = 0; i < properties; ++i)
        file += "X-A:1\r\n";
    file += "END:VCARD\r\n";
    // The reset comes after the text is built, so that only what the reader takes is measured.
    if (!resetPeakResident())
        QSKIP("the system cannot reset the peak of resident memory");
    const qint64 before = peakResident();
    const ContactRead read = readContacts(file);
    const qint64 grown = peakResident() - before;
    // A quarter of the file is about 5 MB, or 1.75 bytes for each property. Even one 8-byte
    // pointer kept per property would take 24 MB and fail, while the buffers a reader needs anyway
    // have room.
    QVERIFY2(grown < qint64(file.size()) / 4,
             qPrintable(QStringLiteral("%1 bytes more for a file of %2").arg(grown).arg(file.size())));
    // Using little memory is not enough: the name before the three million lines has to be there
    // as well.
    QCOMPARE(entriesOf(read), (QList<Fields>{{"Ana", "", "", "", "", ""}}));
}

// An escape sequence or a bell kept in the book never reaches the program
// that reads the card.
void TestVCard::controlsLeaveAsBlanks()
{
    PhoneList list;
    // The note's literal is split because the b would otherwise be taken as another digit of the
    // hexadecimal escape before it.
    list.appendEntries({entryOf({"Ana\x1B[31m", "", "", "", "", "a\x07" "b\x01"})});
    for (VCardVersion version : {VCardVersion::V30, VCardVersion::V40}) {
        const std::string text = vcardText(list, version);
        // Only the escape character itself becomes a blank. The rest of the sequence is ordinary
        // text and stays, harmless without it.
        QVERIFY(text.find("FN:Ana [31m\r\n") != std::string::npos);
        // The blank before the line end stands for the last control character: one blank for each,
        // and none trimmed.
        QVERIFY(text.find("NOTE:a b \r\n") != std::string::npos);
    }
}

// A card another program wrote, with what the book has no field for.
static const QByteArray phoneCard = "BEGIN:VCARD\r\n"
                                    "VERSION:3.0\r\n"
                                    "UID:card-1\r\n"
                                    "FN:Ana Pop\r\n"
                                    "N:Pop;Ana;;;\r\n"
                                    "item1.TEL;TYPE=CELL:0722 111 111\r\n"
                                    "TEL;TYPE=WORK,VOICE:021 222 2222\r\n"
                                    "TEL;TYPE=HOME:021 333 3333\r\n"
                                    "item2.EMAIL;TYPE=INTERNET:ana@example.ro\r\n"
                                    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////\r\n"
                                    " //////////////////////////////////////////////////////8=\r\n"
                                    "BDAY:1990-05-17\r\n"
                                    "ORG:Vantro;Vanzari\r\n"
                                    "NOTE:prietena\r\n"
                                    "END:VCARD\r\n";

// Reading the edited card gives the new fields, and the lines of what the
// book cannot hold are still there byte for byte.
void TestVCard::editChangesOnlyTheFieldsLines_data()
{
    QTest::addColumn<QByteArray>("card");
    // The fields the card should have after the edit, with the note as the book shows it, labelled
    // parts included.
    QTest::addColumn<Fields>("entry");
    // What reading the edited card gives. It differs from entry where lines the edit leaves alone
    // add to the note, such as a BDAY.
    QTest::addColumn<Fields>("readBack");
    // Pieces that must stand in the edited text byte for byte. Some span a line end, to fix the
    // order of two lines as well.
    QTest::addColumn<QByteArrayList>("kept");
    // Pieces that must not be left anywhere in the edited text.
    QTest::addColumn<QByteArrayList>("gone");

    // No edit of phoneCard may touch these lines. The photo is given with its fold, so a writer
    // that joins and folds it again fails.
    const QByteArrayList always = {"UID:card-1\r\n", "BDAY:1990-05-17\r\n", "ORG:Vantro;Vanzari\r\n",
                                   "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////\r\n"
                                   " //////////////////////////////////////////////////////8=\r\n"};
    // What the reader adds to the note of phoneCard from its third number, its birthday and its
    // organization. An entry carries them in its note, and the editor has to tell them from the
    // card's own NOTE. The separator at the start lets a row put its own text before them.
    const QByteArray extras = "; Telefon acasa: 021 333 3333; Zi de nastere: 1990-05-17; Organizatie: Vantro, Vanzari";

    // The WORK number is the first that is no cell, so it feeds the phone field. Only its value
    // changes; its types stay, and so does the HOME number, which the note still shows.
    QTest::newRow("phone changed, the third number stays")
        << phoneCard << Fields{"Ana Pop", "021 999 9999", "ana@example.ro", "0722 111 111", "", "prietena" + extras}
        << Fields{"Ana Pop", "021 999 9999", "ana@example.ro", "0722 111 111", "", "prietena" + extras}
        << (always + QByteArrayList{"TEL;TYPE=WORK,VOICE:021 999 9999\r\n", "TEL;TYPE=HOME:021 333 3333\r\n",
                                    "item1.TEL;TYPE=CELL:0722 111 111\r\n"})
        << QByteArrayList{"021 222 2222"};
    // The comma in the book's name divides family from given name, so N gets Pop and Ana Maria. In
    // FN it is part of the text and needs the backslash of 3.0.
    QTest::newRow("name changed: FN and N")
        << phoneCard << Fields{"Pop, Ana Maria", "021 222 2222", "ana@example.ro", "0722 111 111", "", "prietena" + extras}
        << Fields{"Pop, Ana Maria", "021 222 2222", "ana@example.ro", "0722 111 111", "", "prietena" + extras}
        << (always + QByteArrayList{"FN:Pop\\, Ana Maria\r\n", "N:Pop;Ana Maria;;;\r\n"})
        << QByteArrayList{"FN:Ana Pop", "N:Pop;Ana;;;"};
    // A card that never ends is read as far as it goes; edited, it ends,
    // and a card after it is not taken for a part of it.
    const QByteArray cutCard = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Elena Marin\r\n"
                               "TEL;VALUE=uri;TYPE=home:tel:+40-21-555-0199\r\nBDAY:19850412\r\n";
    // The number is put after the "tel:" of the line, whose parameters stay. The missing END is
    // added. The entry's note is empty, but the BDAY line is not the card's own note and is kept,
    // so the birthday comes back when the card is read.
    QTest::newRow("card cut at the end of the text")
        << cutCard << Fields{"Elena Marin", "021 555 0100", "", "", "", ""}
        << Fields{"Elena Marin", "021 555 0100", "", "", "", "Zi de nastere: 19850412"}
        << QByteArrayList{"TEL;VALUE=uri;TYPE=home:tel:021 555 0100\r\n", "BDAY:19850412\r\nEND:VCARD\r\n"}
        << QByteArrayList{"0199"};
    // The edited text ends with the first card: the second one's BEGIN closes it, and nothing from
    // there on is copied. The new e-mail goes in just before the END that is added.
    QTest::newRow("card ended by the next one's BEGIN")
        << cutCard + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nEND:VCARD\r\n"
        << Fields{"Elena Marin", "+40-21-555-0199", "elena@example.ro", "", "", ""}
        << Fields{"Elena Marin", "+40-21-555-0199", "elena@example.ro", "", "", "Zi de nastere: 19850412"}
        << QByteArrayList{"EMAIL:elena@example.ro\r\nEND:VCARD\r\n"}
        << QByteArrayList{"Ion Pop"};
    // The card edited is the first one, although it has no name or number and the reader would
    // skip it. The missing lines are added in the editor's own spelling, home,voice in small
    // letters, which tells them from the HOME of the second card.
    QTest::newRow("first card with nothing to read, before another")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:gol\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nTEL;TYPE=HOME:021 1\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "021 1", "", "", "", "gol"}
        << Fields{"Ion Pop", "021 1", "", "", "", "gol"}
        << QByteArrayList{"NOTE:gol\r\n", "FN:Ion Pop\r\n", "TEL;TYPE=home,voice:021 1\r\n"}
        << QByteArrayList{"TEL;TYPE=HOME"};
    // Without a VERSION a card is read in 3.0 until it shows syntax only 2.1
    // has; edited, it says the version it is read in.
    QTest::newRow("no VERSION, a type written bare")
        << QByteArray("BEGIN:VCARD\r\nFN:Ion Pop\r\nTEL;CELL;PREF:0722 111 111\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "", "", "0722 111 111, int. 5; seara", "", ""}
        << Fields{"Ion Pop", "", "", "0722 111 111, int. 5; seara", "", ""}
        << QByteArrayList{"BEGIN:VCARD\r\nVERSION:2.1\r\n", "TEL;CELL;PREF:0722 111 111, int. 5\\; seara\r\n"}
        << QByteArrayList{"\\,"};
    // A second VERSION changes the rules from its line on, for the reader
    // and for the edit.
    QTest::newRow("a second VERSION inside the card")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nVERSION:2.1\r\nTEL;CELL:0722\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "", "", "0722, int. 5", "", ""} << Fields{"Ion Pop", "", "", "0722, int. 5", "", ""}
        << QByteArrayList{"TEL;CELL:0722, int. 5\r\n"} << QByteArrayList{"\\,"};
    // A card with no name, number or e-mail is no contact for the reader,
    // but its lines are still the ones the fields were read from.
    QTest::newRow("card with only an address and an organization")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Vantro\r\nADR:;;Str. Mare 1;;;;\r\nEND:VCARD\r\n")
        << Fields{"Ion", "", "", "", "Str. Mica 2", "Organizatie: Vantro"}
        << Fields{"Ion", "", "", "", "Str. Mica 2", "Organizatie: Vantro"}
        << QByteArrayList{"ADR:;;Str. Mica 2;;;;\r\n", "FN:Ion\r\n"} << QByteArrayList{"Str. Mare 1", "NOTE"};
    // A quoted parameter may hold a colon; the value begins after the head.
    QTest::newRow("colon inside a quoted parameter")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ion Pop\r\nTEL;TYPE=work;X-LOC=\"Birou: etaj 2\":021 1\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "021 2", "", "", "", ""} << Fields{"Ion Pop", "021 2", "", "", "", ""}
        << QByteArrayList{"TEL;TYPE=work;X-LOC=\"Birou: etaj 2\":021 2\r\n"} << QByteArrayList{"021 1"};
    // The last line before the END ends in a quoted-printable soft break:
    // a line added after it would be read as part of it.
    QTest::newRow("soft break before the END")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ion Pop\r\nNOTE;ENCODING=QUOTED-PRINTABLE:vecin=\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "", "ion@example.ro", "", "", "vecin"}
        << Fields{"Ion Pop", "", "ion@example.ro", "", "", "vecin"}
        << QByteArrayList{"EMAIL:ion@example.ro\r\nNOTE;ENCODING=QUOTED-PRINTABLE:vecin=\r\nEND:VCARD\r\n"}
        << QByteArrayList{};
    // The line splitter joins the next line to one ending in '=' whenever
    // its head mentions quoted-printable, whatever the parameter.
    QTest::newRow("head that only mentions quoted-printable, before the END")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ion Pop\r\nN;X-ENC=AQUOTED-PRINTABLE:Pop;Ion=\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "021 1", "", "", "", ""} << Fields{"Ion Pop", "021 1", "", "", "", ""}
        << QByteArrayList{"TEL;HOME;VOICE:021 1\r\nN;X-ENC"} << QByteArrayList{};
    // Kept under its old head, the new value's last '=' would join the EMAIL line to the number.
    // The line is therefore written anew with the types of a new phone line, and the parameter is
    // given up.
    QTest::newRow("value ending in '=' under such a head")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nTEL;X-ENC=QUOTED-PRINTABLE:021 1\r\nEMAIL:ion@example.ro\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "021 2=", "ion@example.ro", "", "", ""} << Fields{"Ion Pop", "021 2=", "ion@example.ro", "", "", ""}
        << QByteArrayList{"TEL;TYPE=home,voice:021 2=\r\n"} << QByteArrayList{"X-ENC"};
    // A fax number is the phone only while the card has no other number.
    QTest::newRow("fax as the phone, a mobile added")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nTEL;TYPE=fax:021 9\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "021 9", "", "0722", "", ""} << Fields{"Ion Pop", "021 9", "", "0722", "", "Fax: 021 9"}
        << QByteArrayList{"TEL;TYPE=fax:021 9\r\n", "TEL;TYPE=home,voice:021 9\r\n"} << QByteArrayList{};
    // 2.1 cannot escape a backslash; one that ends the street stays its own.
    QTest::newRow("2.1 address ending in a backslash")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ion Pop\r\nADR;HOME:;;Str. Mare 1;;;;\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "", "", "", "Str. Mare 1\\", ""} << Fields{"Ion Pop", "", "", "", "Str. Mare 1\\", ""}
        << QByteArrayList{"ADR;HOME:;;Str. Mare 1\\\r\n"} << QByteArrayList{};
    // The mobile is the most preferred cell number, here the second of two
    // alike.
    QTest::newRow("two cell numbers alike, the second preferred")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nTEL;TYPE=cell:0722\r\nTEL;TYPE=cell,pref:0722\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "", "", "0733", "", ""} << Fields{"Ion Pop", "", "", "0733", "", "Mobil: 0722"}
        << QByteArrayList{"TEL;TYPE=cell:0722\r\nTEL;TYPE=cell,pref:0733\r\n"} << QByteArrayList{};
    // In a 3.0 card a type written bare changes no escapes.
    QTest::newRow("3.0 card, bare type, an escaped comma")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ion Pop\r\nTEL;CELL:0722\\,5\r\nEND:VCARD\r\n")
        << Fields{"Ion Pop", "", "", "0733", "", ""} << Fields{"Ion Pop", "", "", "0733", "", ""}
        << QByteArrayList{"TEL;CELL:0733\r\n"} << QByteArrayList{"0722"};
    // An emptied field takes its line with it. A new address goes whole into the street part of
    // ADR, because the book does not keep the parts apart. The e-mail's line changes only after
    // the colon, so its group item2 still ties it to other lines of that group.
    QTest::newRow("mobile emptied, address added, group kept on the e-mail")
        << phoneCard << Fields{"Ana Pop", "021 222 2222", "ana.pop@example.ro", "", "Str. Mare 1, Cluj", "prietena" + extras}
        << Fields{"Ana Pop", "021 222 2222", "ana.pop@example.ro", "", "Str. Mare 1, Cluj", "prietena" + extras}
        << (always + QByteArrayList{"item2.EMAIL;TYPE=INTERNET:ana.pop@example.ro\r\n", "ADR:;;Str. Mare 1\\, Cluj;;;;\r\n"})
        << QByteArrayList{"0722 111 111"};
    // Only the text before the labelled parts goes into NOTE. Written out in full, the labelled
    // parts would be read twice the next time, once from the note and once from their own lines.
    QTest::newRow("note edited: what other properties add is not doubled")
        << phoneCard << Fields{"Ana Pop", "021 222 2222", "ana@example.ro", "0722 111 111", "", "colega" + extras}
        << Fields{"Ana Pop", "021 222 2222", "ana@example.ro", "0722 111 111", "", "colega" + extras}
        << (always + QByteArrayList{"NOTE:colega\r\n"})
        << QByteArrayList{"prietena", "NOTE:colega;"};
    // The first two characters of extras are the separator, left out as nothing stands before it.
    // What remains is all from other lines, so the NOTE line goes altogether and is not left
    // empty.
    QTest::newRow("own note cleared")
        << phoneCard << Fields{"Ana Pop", "021 222 2222", "ana@example.ro", "0722 111 111", "", extras.mid(2)}
        << Fields{"Ana Pop", "021 222 2222", "ana@example.ro", "0722 111 111", "", extras.mid(2)}
        << always << QByteArrayList{"NOTE"};
    // The card's lines end in a lone LF, while the lines the edit writes end in CR LF; the END
    // keeps its own ending, so none is expected after it. The semicolon is escaped because this is
    // a 4.0 card.
    QTest::newRow("note added to a card without one")
        << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:Ion\nTEL;VALUE=uri;TYPE=cell:tel:+40722000000\nEND:VCARD\n")
        << Fields{"Ion", "", "", "+40 722 000 001", "", "de sunat; luni"}
        << Fields{"Ion", "", "", "+40 722 000 001", "", "de sunat; luni"}
        << QByteArrayList{"TEL;VALUE=uri;TYPE=cell:tel:+40 722 000 001\r\n", "NOTE:de sunat\\; luni\r\nEND:VCARD"}
        << QByteArrayList{"+40722000000"};
    // The old N was quoted-printable; the new one is plain UTF-8 and says so with CHARSET, which
    // replaces the encoding. The card had no FN, so one is added beside it. The TEL line has not
    // changed and gets no CHARSET.
    QTest::newRow("letters of the code page as UTF-8, quoted-printable line rewritten")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Ion=20Ionescu;;;;\r\n"
                      "TEL;CELL:0722\r\nEND:VCARD\r\n")
        << Fields{"\xCEon \xAA" "erban", "", "", "0722", "", ""}
        << Fields{"\xCEon \xAA" "erban", "", "", "0722", "", ""}
        << QByteArrayList{"FN;CHARSET=UTF-8:\xC3\x8Eon \xC5\x9E" "erban\r\n", "N;CHARSET=UTF-8:\xC5\x9E" "erban;\xC3\x8Eon;;;\r\n",
                          "TEL;CELL:0722\r\n"}
        << QByteArrayList{"QUOTED-PRINTABLE"};
    // Its N has two parts and not five, so a row can tell whether the line was left alone or
    // written anew.
    const QByteArray legacyCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Pop;Ana\r\nFN:Ana Pop\r\nTEL;CELL:0722\r\n"
                                  "NOTE:veche\r\nEND:VCARD\r\n";
    // The name is the same, so N keeps its two parts. The types of the new TEL line are written
    // bare, as 2.1 does, and not as a TYPE list.
    QTest::newRow("2.1: commas stay bare, a semicolon is escaped")
        << legacyCard << Fields{"Ana Pop", "021", "", "0722", "Str 2, Cluj", "nota; a, b"}
        << Fields{"Ana Pop", "021", "", "0722", "Str 2, Cluj", "nota; a, b"}
        << QByteArrayList{"ADR:;;Str 2, Cluj;;;;\r\n", "NOTE:nota\\; a, b\r\n", "TEL;HOME;VOICE:021\r\n", "N:Pop;Ana\r\n"}
        << QByteArrayList{"\\,", "veche"};
    // The rewrite drops an old CHARSET, and here one stands inside the quotes; taking it out would
    // leave half a parameter. The whole head is given up instead.
    QTest::newRow("2.1: a quoted parameter the rewrite would cut: the line is written anew")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ana\r\nTEL;X-A=\"b;CHARSET=x\":021\r\nEND:VCARD\r\n")
        << Fields{"Ana", "031", "", "", "", ""} << Fields{"Ana", "031", "", "", "", ""}
        << QByteArrayList{"TEL;HOME;VOICE:031\r\n"} << QByteArrayList{"X-A"};
    // The '=' and the backslash at the end stay as they are, since the line is not
    // quoted-printable and 2.1 does not escape a backslash. CHARSET is there for the one letter
    // outside ASCII.
    QTest::newRow("2.1: letters as UTF-8, said so")
        << legacyCard << Fields{"Ana Pop", "", "", "0722", "", "r\xE2nd=2\\"}
        << Fields{"Ana Pop", "", "", "0722", "", "r\xE2nd=2\\"}
        << QByteArrayList{"NOTE;CHARSET=UTF-8:r\xC3\xA2nd=2\\\r\n"} << QByteArrayList{"veche"};
    // Without a comma the last word is the family name, the first the given name, and the one
    // between goes to the third part of N. With a comma, as in "Pop, Ana Maria", the given names
    // stay together.
    QTest::newRow("2.1: a name given and family, in 2.1's syntax")
        << legacyCard << Fields{"Mihaela Noua Adaugata", "", "", "0722", "", "veche"}
        << Fields{"Mihaela Noua Adaugata", "", "", "0722", "", "veche"}
        << QByteArrayList{"FN:Mihaela Noua Adaugata\r\n", "N:Adaugata;Mihaela;Noua;;\r\n"} << QByteArrayList{"Pop"};
}

void TestVCard::editChangesOnlyTheFieldsLines()
{
    QFETCH(QByteArray, card);
    QFETCH(Fields, entry);
    QFETCH(Fields, readBack);
    QFETCH(QByteArrayList, kept);
    QFETCH(QByteArrayList, gone);
    const std::string edited = editVCardFields(card.toStdString(), entryOf(entry));
    const QByteArray text = QByteArray::fromStdString(edited);
    // The list has one entry, so this also fails when the edited text reads as two cards or as
    // none.
    QCOMPARE(entriesOf(readVCards(edited)), QList<Fields>{readBack});
    // The message carries the whole edited card, because the missing piece alone does not show
    // what was written in its place.
    for (const QByteArray &line : kept)
        QVERIFY2(text.contains(line), (line + " missing in\n" + text).constData());
    for (const QByteArray &piece : gone)
        QVERIFY2(!text.contains(piece), (piece + " left in\n" + text).constData());
    // Edited again with what it now holds, it stays as it is.
    QCOMPARE(QByteArray::fromStdString(editVCardFields(edited, entryOf(readBack))), text);
}

void TestVCard::editOfAnUnchangedEntryKeepsTheCard()
{
    const ContactRead read = readVCards(phoneCard.toStdString());
    QCOMPARE(read.entries.size(), std::size_t(1));
    // The entry is exactly what the reader made of this card, so every line must be found
    // unchanged, and the result is the same to the byte, order and folds included.
    QCOMPARE(QByteArray::fromStdString(editVCardFields(phoneCard.toStdString(), read.entries[0])), phoneCard);
}

void TestVCard::singleCardRoundTrip()
{
    // The values hold what the format itself uses, a comma in the name and a semicolon in the
    // address, and a letter that is one byte in the book and two in the card.
    const Fields fields{"Pop, Ana", "021", "a@b.ro", "0722", "Str. Mare 1; Cluj", "n\xE3"};
    const std::string card = vcardCard(entryOf(fields), "abc-1", VCardVersion::V30);
    QVERIFY(card.find("UID:abc-1\r\n") != std::string::npos);
    // The address comes back whole, so its semicolon was not taken for the end of a part, and the
    // UID adds nothing to the note.
    QCOMPARE(entriesOf(readVCards(card)), QList<Fields>{fields});
}

namespace {

// Charset names beyond the Unicode encodings and Latin-1 depend on the ICU support of the Qt in
// use.
QByteArray encoded(const QString &text, const char *charset)
{
    QStringEncoder encoder(charset);
    return encoder.encode(text);
}

// A name as the import keeps it.
QByteArray nearest(const QString &text)
{
    // The expected names take the same way into the code page as the imported ones, so the rows
    // check which letters were decoded and not how each is transliterated.
    return QByteArray::fromStdString(nameBytes(text));
}

} // namespace

// Phones' 2.1 exports in a code page, with no CHARSET on the text: the
// names read in their own letters (then the nearest Latin ones), and the
// read names the set; a CHARSET given is honoured property by property,
// and stands for the card's other 8-bit text after it.
void TestVCard::eightBitCharsets_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("names");
    // The set the reader worked out for text that names none. It is empty when the cards say their
    // own or are in UTF-8.
    QTest::addColumn<QString>("encoding");

    // Makes one card per name, so notes must be at least as long as names. The first word is the
    // given name and the rest the family name; N wants them the other way round. Everything but
    // the names and notes is ASCII, which leaves only those to tell the charset by.
    const auto phoneExport = [](const QStringList &names, const QStringList &notes, const char *charset) {
        QByteArray file;
        for (qsizetype i = 0; i < names.size(); ++i)
            file += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + encoded(names[i].section(' ', 1), charset) + ';'
                    + encoded(names[i].section(' ', 0, 0), charset) + "\r\nFN:" + encoded(names[i], charset)
                    + "\r\nTEL;CELL:+30 69" + QByteArray::number(i) + "\r\nNOTE:" + encoded(notes[i], charset)
                    + "\r\nEND:VCARD\r\n";
        return file;
    };
    const QStringList greek{QStringLiteral("Βαγγέλης Παπαδόπουλος"), QStringLiteral("Ελένη Γεωργίου"),
                            QStringLiteral("Νίκος Αντωνίου")};
    QTest::newRow("windows-1253")
        << phoneExport(greek, {QStringLiteral("φίλος από τη δουλειά"), QStringLiteral("ξαδέρφη"),
                               QStringLiteral("γείτονας στην Αθήνα")}, "windows-1253")
        << QByteArrayList{nearest(greek[0]), nearest(greek[1]), nearest(greek[2])} << QStringLiteral("windows-1253");
    const QStringList cyrillic{QStringLiteral("Віталій Кличко"), QStringLiteral("Олена Петренко"),
                               QStringLiteral("Андрій Шевченко")};
    QTest::newRow("windows-1251")
        << phoneExport(cyrillic, {QStringLiteral("колега з роботи"), QStringLiteral("сусідка"),
                                  QStringLiteral("друг зі школи у Києві")}, "windows-1251")
        << QByteArrayList{nearest(cyrillic[0]), nearest(cyrillic[1]), nearest(cyrillic[2])}
        << QStringLiteral("windows-1251");
    // The strings hold the letters in reading order, whatever an editor shows, so the first word
    // is the given name here too.
    const QStringList hebrew{QStringLiteral("דוד כהן"), QStringLiteral("שרה לוי"), QStringLiteral("יוסי מזרחי")};
    QTest::newRow("windows-1255")
        << phoneExport(hebrew, {QStringLiteral("חבר מהעבודה"), QStringLiteral("שכנה"), QStringLiteral("בן דוד מתל אביב")},
                       "windows-1255")
        << QByteArrayList{nearest(hebrew[0]), nearest(hebrew[1]), nearest(hebrew[2])} << QStringLiteral("windows-1255");
    // FN wins over N as the name but says no charset, so it reads right only if the one given on N
    // is carried on. Nothing had to be guessed, and encoding stays empty.
    QTest::newRow("a CHARSET earlier in the card")
        << "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=windows-1251:" + encoded(QStringLiteral("Кличко;Віталій"), "windows-1251")
               + "\r\nFN:" + encoded(cyrillic[0], "windows-1251") + "\r\nEND:VCARD\r\n"
        << QByteArrayList{nearest(cyrillic[0])} << QString();
    // A charset carried on from FN must not be forced on text that is UTF-8. The second card says
    // no charset at all, and its name has to read as UTF-8 as well.
    QTest::newRow("a CHARSET on one property, UTF-8 beside it")
        << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-7:" + encoded(greek[1], "ISO-8859-7")
               + "\r\nNOTE:" + greek[0].toUtf8() + "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:" + cyrillic[1].toUtf8()
               + "\r\nEND:VCARD\r\n"
        << QByteArrayList{nearest(greek[1]), nearest(cyrillic[1])} << QString();
}

void TestVCard::eightBitCharsets()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, names);
    QFETCH(QString, encoding);
    const ContactRead read = readContacts(std::string_view(file.constData(), std::size_t(file.size())));
    QByteArrayList got;
    // All names are collected before the comparison, so a card lost or read twice shows up too.
    for (const TPhoneEntry &e : read.entries)
        got << QByteArray::fromStdString(e.name());
    QCOMPARE(got, names);
    QCOMPARE(read.encoding, encoding);
}

// The address a card prefers, written once; an address printed as a LABEL
// when the card has no ADR.
void TestVCard::addresses_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("note");
    // An ADR has seven parts; the eighth holds the same address once more as printed text. Taken
    // along, it would put the street and the town in the field twice.
    QTest::newRow("the webmail's eighth part, the address formatted again")
        << QByteArray("VERSION:3.0\r\nFN:A\r\nADR;TYPE=HOME:;;422 S. New Lane;Stoughton;MA;02072;US;"
                      "422 S. New Lane\\nStoughton\\, MA 02072\\nUS\r\n")
        << QByteArray("422 S. New Lane, Stoughton, MA, 02072, US") << QByteArray();
    // The address that gives way goes to the note with the word for its type. It comes after the
    // card's own text, though its line stands before NOTE.
    QTest::newRow("the preferred address first")
        << QByteArray("VERSION:3.0\r\nFN:A\r\nADR;TYPE=WORK:;;Bd. Unirii 1;Bucuresti;;;\r\n"
                      "ADR;TYPE=HOME,PREF:;;Str. Mare 1;Brasov;;;\r\nNOTE:n\r\n")
        << QByteArray("Str. Mare 1, Brasov") << QByteArray("n; Adresa serviciu: Bd. Unirii 1, Bucuresti");
    // PREF ranks addresses as it does numbers: one with PREF=1 comes before one without. An
    // address with no type gets the plain label.
    QTest::newRow("4.0 PREF=1 on the second")
        << QByteArray("VERSION:4.0\r\nFN:A\r\nADR:;;Str. A 1;Cluj;;;\r\nADR;PREF=1:;;Str. B 2;Iasi;;;\r\n")
        << QByteArray("Str. B 2, Iasi") << QByteArray("Adresa: Str. A 1, Cluj");
    // With no ADR the LABELs are treated like addresses: the first takes the field and the next
    // goes to the note. A line break inside one becomes a comma and a blank, where a NOTE gets
    // only a blank.
    QTest::newRow("only LABELs, 2.1 quoted-printable and 3.0")
        << QByteArray("VERSION:2.1\r\nFN:A\r\nLABEL;HOME;ENCODING=QUOTED-PRINTABLE:Str. Mare 1=0D=0ABrasov\r\n"
                      "LABEL;WORK:Bd. Unirii 1\r\n")
        << QByteArray("Str. Mare 1, Brasov") << QByteArray("Adresa serviciu: Bd. Unirii 1");
    // The LABEL must neither replace the address nor be added to the note.
    QTest::newRow("a LABEL beside its ADR is the same address")
        << QByteArray("VERSION:3.0\r\nFN:A\r\nADR;TYPE=HOME:;;Str. Mare 1;Brasov;;;\r\n"
                      "LABEL;TYPE=HOME:Str. Mare 1\\nBrasov\r\n")
        << QByteArray("Str. Mare 1, Brasov") << QByteArray();
}

void TestVCard::addresses()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, note);
    const ContactRead read = readCard(lines);
    QCOMPARE(field(read, FieldAddress), address);
    QCOMPARE(field(read, FieldNote), note);
}

// Small things real exports hold.
void TestVCard::whatRealFilesShow_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("value");
    // The blanks around the value go, so that the field holds an address that can be used as it
    // is.
    QTest::newRow("an e-mail after a blank") << QByteArray("VERSION:3.0\nFN:A\nEMAIL;TYPE=INTERNET: a@x.ro \n")
                                             << int(FieldEmail) << QByteArray("a@x.ro");
    // The label comes two lines after its number and is tied to it only by the group item1. It
    // also decides the kind: as a fax beside a mobile the number goes to the note, though its type
    // is pref and it would otherwise be the phone.
    QTest::newRow("a grouped number's label, after it")
        << QByteArray("VERSION:3.0\nFN:A\nitem1.TEL;type=pref:021 111\nTEL;TYPE=CELL:0722\nitem1.X-ABLabel:homeFax\n")
        << int(FieldNote) << QByteArray("homeFax: 021 111");
    // The marks are taken off and the word between them is the label in the note, in its own
    // spelling.
    QTest::newRow("the address book's marks around its label")
        << QByteArray("VERSION:3.0\nFN:A\nTEL;TYPE=HOME:021 000\nitem2.TEL:021 222\nitem2.X-ABLabel:_$!<HomeFAX>!$_\n")
        << int(FieldNote) << QByteArray("HomeFAX: 021 222");
    // The TEL has no type, so only the label says that it is a mobile. Without it the number would
    // be a second phone and go to the note.
    QTest::newRow("a grouped label that is a mobile")
        << QByteArray("VERSION:3.0\nFN:A\nTEL;TYPE=HOME:021 000\nitem3.TEL:0744\nitem3.X-ABLabel:Mobil serviciu\n")
        << int(FieldMobile) << QByteArray("0744");
    // The first card ends at the second BEGIN, and the label must be matched with the item1 of its
    // own card, counted from that card's start.
    QTest::newRow("a grouped label in a card after one that never ended")
        << QByteArray("VERSION:3.0\nFN:Z\nBEGIN:VCARD\nVERSION:3.0\nFN:A\nTEL;TYPE=CELL:0722\nitem1.TEL:021 111\n"
                      "item1.X-ABLabel:homeFax\n")
        << int(FieldNote) << QByteArray("homeFax: 021 111");
    QTest::newRow("2.1 with an escaped comma") << QByteArray("VERSION:2.1\nFN:Bruce Banner\\, PhD\n")
                                               << int(FieldName) << QByteArray("Bruce Banner, PhD");
}

void TestVCard::whatRealFilesShow()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, field);
    QFETCH(QByteArray, value);
    const ContactRead read = readCard(lines);
    // This has to come first, since back() on an empty list is undefined.
    QVERIFY(!read.entries.empty());
    QCOMPARE(QByteArray::fromStdString(read.entries.back().fields[std::size_t(field)]), value);  // the last card's
}

// The note's labels are the language's; a note read in another language
// is still told apart from the card's own note when the card is edited.
void TestVCard::noteLabelsOfTheLanguage()
{
    QByteArray table;
    // Every text of the table needs a row, so all get a filler and only the labels under test are
    // replaced.
    for (int i = 0; i < TextLine::End; ++i)
        table += "x\r\n";
    // Splitting at the LF leaves the CR at the end of each row, which is why the new texts bring
    // their own. The empty piece after the last LF gives that LF back when the rows are joined.
    QList<QByteArray> rows = table.split('\n');
    rows[TextLine::ImportLabelBirthday] = "Birthday\r";
    rows[TextLine::ImportLabelFax] = "Fax\r";
    // The label of the kind goes in place of %1, so a work fax becomes "Fax work".
    rows[TextLine::ImportLabelWork] = "%1 work\r";
    rows[TextLine::ImportLabelName] = "Name\r";
    const QByteArray joined = rows.join('\n');
    const ImportLabels english{TextTable(TextLines::fromBytes(joined.toStdString()))};
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nFN:Anuta\r\nTEL;TYPE=voice:031\r\nTEL;TYPE=fax,work:021\r\n"
                             "BDAY:1985-12-24\r\nNOTE:prima\r\nEND:VCARD\r\n";
    const Fields expected{"Ana", "031", "", "", "", "prima; Name: Anuta; Fax work: 021; Birthday: 1985-12-24"};
    QCOMPARE(entriesOf(readVCards(card, nullptr, english)), QList<Fields>{expected});
    // The same card gives the same parts in the same order; only the words before them differ.
    const ContactRead builtIn = readVCards(card);
    QCOMPARE(builtIn.entries.at(0).fields[FieldNote],
             std::string("prima; Nume: Anuta; Fax serviciu: 021; Zi de nastere: 1985-12-24"));
    // Read with the built-in words, edited while English is applied: the
    // card's note stays its own.
    const std::string edited = editVCardFields(card, builtIn.entries.at(0), english);
    // The entry's note holds Romanian labels while the editor is given English ones. If it knew
    // only the latter, it would take the labelled parts for the card's own text and write them
    // into NOTE, to be read twice from then on.
    QVERIFY2(edited.find("NOTE:prima\r\n") != std::string::npos, edited.c_str());
}

QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
