// The parts of sync that need no server: the remembered state, the three-way
// merge, pairing entries with remembered cards, and the servers' XML.
#include "../common.h"
#include "../io/iotest.h"
#include "sync/davclient.h"
#include "core/phonelist.h"
#include "sync/applyoutcome.h"
#include "sync/davxml.h"
#include "sync/discovery.h"
#include "sync/matching.h"
#include "sync/merge.h"
#include "sync/syncsettings.h"
#include "sync/syncstate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// Builds one response element whose properties were found, with a fixed etag. The card text goes
// in unescaped, so a row can pass references, CDATA or broken XML straight to the parser. A null
// cardXml leaves address-data out altogether, while an empty but non-null one would still write
// the element.
QByteArray response(const QByteArray &href, const QByteArray &cardXml = {})
{
    QByteArray props = "<d:getetag>\"e\"</d:getetag>";
    if (!cardXml.isNull())
        props += "<c:address-data>" + cardXml + "</c:address-data>";
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
           + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// Declares the d and c prefixes that the fragments from response() use; without this root the
// fragments have unbound prefixes and cannot be parsed as namespaced XML.
QByteArray multiStatusOf(const QByteArray &responses)
{
    return "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">" + responses
           + "</d:multistatus>";
}

} // namespace

// Qt Test keeps the columns of a data table as QVariants, so the project's own types used as
// columns have to be declared as metatypes.
Q_DECLARE_METATYPE(dav::Parsed)

Q_DECLARE_METATYPE(TPhoneEntry)

class TestSyncParts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they stand here. A slot ending in _data is not a
    // test itself: it fills the table for the slot of the same name, which then runs once for each
    // row. The tests that need files make their own temporary directory, so no test depends on
    // another.
    void stateRoundTripKeepsEveryByte();
    void damagedStateIsEmpty();
    void syncFilesAreAsPrivateAsTheBook();
    void merge_data();
    void merge();
    void mergeLabels();
    void pairing();
    void multiStatus();
    void multiStatusLimits_data();
    void multiStatusLimits();
    void controlCharacters_data();
    void controlCharacters();
    void hrefKey_data();
    void hrefKey();
    void plainHttpOnlyHere_data();
    void plainHttpOnlyHere();
    void redirectStaysOnTheServer_data();
    void redirectStaysOnTheServer();
    void cardsStayInTheBook_data();
    void cardsStayInTheBook();
    void typedAddress_data();
    void typedAddress();
    void settingsRoundTrip();
    void olderSettingsFileReads();
    void outcomeReachesTheList_data();
    void outcomeReachesTheList();
};

void TestSyncParts::stateRoundTripKeepsEveryByte()
{
    QTemporaryDir dir;
    SyncState state;
    state.addressBook = QStringLiteral("https://dav.example.ro/ana/carte/");
    state.syncToken = QStringLiteral("http://radicale.org/ns/sync/42");
    std::string all;
    // Starts at 1 because the text is handed on with c_str(), where a zero byte would end it. The
    // other 255 values in rising order are not valid UTF-8 as a whole, so a state that stored the
    // fields as decoded text would lose some of them.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // The name holds a lone 0xC3, which opens a two-byte UTF-8 sequence that the following o
    // cannot complete. The quotes are part of the etag and must come back with it.
    state.records.push_back({QStringLiteral("/ana/carte/a%20b.vcf"), QStringLiteral("\"e1\""), QStringLiteral("u1"),
                             entryOf({"\xC3on", "021", "a@b.ro", "", "", all.c_str()})});
    // A record without an etag and with nothing but a name: empty values have to survive the round
    // trip as well.
    state.records.push_back({QStringLiteral("/ana/carte/c.vcf"), QString(), QStringLiteral("u2"), entryOf({"Ion"})});
    // The state lies beside the book and takes its base name, with the ending replaced: zorbel.ini
    // gives zorbel.sync.
    const QString path = syncStatePath(dir.filePath(QStringLiteral("zorbel.ini")));
    QCOMPARE(path, dir.filePath(QStringLiteral("zorbel.sync")));
    saveSyncState(path, state);
    // Set to true first, so that the check below passes only if loading a good file really clears
    // it.
    bool damaged = true;
    QCOMPARE(loadSyncState(path, &damaged), state);
    QVERIFY(!damaged);
    // Looks at the raw bytes rather than the loaded state, since a field that loading ignores
    // would not show up in the comparison above.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("password"));
}

// They hold the book's entries and the account: a private book keeps them
// private, also one made readable before.
void TestSyncParts::syncFilesAreAsPrivateAsTheBook()
{
    // Covers both ways a file comes about: the settings file exists already with wider rights and
    // must be narrowed, while the state file is created by the save.
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("zorbel.ini"));
    QFile file(book);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner));
    QFile old(syncSettingsPath(book));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    // Qt's permission flags use one hex digit each for owner, current user, group and others, so
    // this is 0644 on disk: readable by everybody before the save.
    QVERIFY(QFile::setPermissions(old.fileName(), QFileDevice::Permissions(0x6644)));
    SyncSettings settings;
    settings.server = QStringLiteral("https://dav.example.com/");
    // The third argument names the book whose rights the written file has to follow; the
    // round-trip tests leave it out.
    saveSyncSettings(syncSettingsPath(book), settings, book);
    saveSyncState(syncStatePath(book), SyncState{QStringLiteral("https://dav.example.com/b/"), {}, {}}, book);
    QCOMPARE(rightsOf(syncSettingsPath(book)), mode_t(0600));
    QCOMPARE(rightsOf(syncStatePath(book)), mode_t(0600));
}

void TestSyncParts::damagedStateIsEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorbel.sync"));
    // No file is not damage: a book that was never synced gives an empty state with the flag
    // cleared. The flag starts as true so that the clearing is seen.
    bool damaged = true;
    QCOMPARE(loadSyncState(path, &damaged), SyncState());
    QVERIFY(!damaged);
    // Three kinds of damage: sound JSON whose card lacks most of a record, JSON cut off in the
    // middle of a key, and sound JSON with an array where the object should be. Nothing is
    // salvaged from any of them; the whole state comes back empty.
    for (const QByteArray &text : {QByteArray("{\"format\":1,\"cards\":[{\"href\":\"/a\",\"fields\":[\"x\"]}]}"),
                                   QByteArray("{\"format\":1,\"cards\":[{\"h"), QByteArray("[]")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QCOMPARE(loadSyncState(path, &damaged), SyncState());
        // The state alone cannot tell a damaged file from a missing one, as both load as empty;
        // the flag is what separates them.
        QVERIFY2(damaged, text.constData());
    }
}

// Each row gives the remembered entry, the two present ones, the expected result and the fields in
// conflict, in field order. The conflict texts are Romanian because merge() calls mergeEntry()
// without labels and so gets the default words.
void TestSyncParts::merge_data()
{
    QTest::addColumn<TPhoneEntry>("base");
    QTest::addColumn<TPhoneEntry>("local");
    QTest::addColumn<TPhoneEntry>("server");
    QTest::addColumn<TPhoneEntry>("merged");
    QTest::addColumn<QList<int>>("conflicts");

    const TPhoneEntry base = entryOf({"Ana", "021", "a@b.ro", "0722", "Cluj", "nota"});
    QTest::newRow("nothing changed") << base << base << base << base << QList<int>{};
    // Only the local phone differs from the base (021 to 031), so it wins without a conflict; the
    // next row is the same case seen from the server's side.
    QTest::newRow("changed here") << base << entryOf({"Ana", "031", "a@b.ro", "0722", "Cluj", "nota"}) << base
                                  << entryOf({"Ana", "031", "a@b.ro", "0722", "Cluj", "nota"}) << QList<int>{};
    QTest::newRow("changed there") << base << base << entryOf({"Ana", "021", "a@c.ro", "0722", "Cluj", "nota"})
                                   << entryOf({"Ana", "021", "a@c.ro", "0722", "Cluj", "nota"}) << QList<int>{};
    // The merge decides field by field, not entry by entry: the phone comes from here and the
    // third field from the server, and both changes survive.
    QTest::newRow("different fields on each side")
        << base << entryOf({"Ana", "031", "a@b.ro", "0722", "Cluj", "nota"}) << entryOf({"Ana", "021", "a@c.ro", "0722", "Cluj", "nota"})
        << entryOf({"Ana", "031", "a@c.ro", "0722", "Cluj", "nota"}) << QList<int>{};
    // The fields not given are empty, so both sides also emptied the same four fields of the base.
    // Equal values on both sides are no conflict, even though both differ from the base.
    QTest::newRow("same change on both sides")
        << base << entryOf({"Ana", "031"}) << entryOf({"Ana", "031"}) << entryOf({"Ana", "031"}) << QList<int>{};
    // The phone went from 021 to 031 here and to 041 there: 031 stays and 041 is written into the
    // note. The fourth field was emptied on the server only, which counts as an ordinary change
    // and is taken over.
    QTest::newRow("conflict: here stays, there goes to the note")
        << base << entryOf({"Ana", "031", "a@b.ro", "0722", "Cluj", "nota"}) << entryOf({"Ana", "041", "a@b.ro", "", "Cluj", "nota"})
        << entryOf({"Ana", "031", "a@b.ro", "", "Cluj", "nota; Conflict sincronizare: Telefon: 041"}) << QList<int>{FieldPhone};
    // An emptied field is a change like any other, so the empty phone stays here and 051 goes to
    // the note. When the note itself is in conflict, the local text comes first and the server's
    // text joins the kept values, which share one heading and follow field order.
    QTest::newRow("conflict on the note and an emptied field")
        << base << entryOf({"Ana", "", "a@b.ro", "0722", "Cluj", "alta"}) << entryOf({"Ana", "051", "a@b.ro", "0722", "Cluj", "a treia"})
        << entryOf({"Ana", "", "a@b.ro", "0722", "Cluj", "alta; Conflict sincronizare: Telefon: 051; Nota: a treia"})
        << QList<int>{FieldPhone, FieldNote};
    // With no text of its own left in the note, the kept part starts at once, without the
    // separating semicolon.
    QTest::newRow("emptied here, changed there")
        << base << entryOf({"Ana", "021", "a@b.ro", "0722", "Cluj", ""}) << entryOf({"Ana", "021", "a@b.ro", "0722", "Cluj", "alta"})
        << entryOf({"Ana", "021", "a@b.ro", "0722", "Cluj", "Conflict sincronizare: Nota: alta"}) << QList<int>{FieldNote};
    // Notes are compared without their kept part. The server's plain "nota" therefore equals the
    // base's own note, and the missing conflict text is not read as a deletion made there.
    QTest::newRow("an earlier conflict's value stays in the note and takes no part")
        << entryOf({"Ana", "021", "", "", "", "nota; Conflict sincronizare: Telefon: 041"})
        << entryOf({"Ana", "021", "", "", "", "nota; Conflict sincronizare: Telefon: 041"})
        << entryOf({"Ana", "021", "a@c.ro", "", "", "nota"})
        << entryOf({"Ana", "021", "a@c.ro", "", "", "nota; Conflict sincronizare: Telefon: 041"}) << QList<int>{};
    // Here the own part changed from "nota" to "alta" on the server only. It is replaced, and the
    // kept part is put back behind it instead of being overwritten.
    QTest::newRow("the own note changed there, the kept value stays after it")
        << entryOf({"Ana", "021", "", "", "", "nota; Conflict sincronizare: Telefon: 041"})
        << entryOf({"Ana", "021", "", "", "", "nota; Conflict sincronizare: Telefon: 041"})
        << entryOf({"Ana", "021", "", "", "", "alta"})
        << entryOf({"Ana", "021", "", "", "", "alta; Conflict sincronizare: Telefon: 041"}) << QList<int>{};
}

// The words come from the language; a note written under another language
// still has its kept values told apart from the card's own note.
void TestSyncParts::mergeLabels()
{
    // Only the phone gets a heading, since it is the only field that comes into conflict here.
    SyncLabels english;
    english.conflict = "Sync conflict";
    english.empty = "(empty)";
    english.headings[FieldPhone] = "Phone";
    // Headings used under other languages. Without this one the old Romanian part would count as
    // the card's own text, and the server's "nota" would look like a change to it.
    english.formerConflicts = {"Conflict sincronizare"};
    const TPhoneEntry base = entryOf({"Ana", "021", "", "", "", "nota; Conflict sincronizare: Mobil: 0722"});
    TPhoneEntry local = base;
    local.fields[FieldPhone] = "031";
    // The phone is 031 here and empty on the server, against 021 in the base. The losing value is
    // empty, so the word for empty stands in for it in the note; otherwise nothing would show what
    // the server had.
    const Merged m = mergeEntry(base, local, entryOf({"Ana", "", "", "", "", "nota"}), english);
    // The older kept part is left as it was written, and the new conflict gets its own heading
    // after it rather than being added under the Romanian one.
    QCOMPARE(m.entry.fields[FieldNote], std::string("nota; Conflict sincronizare: Mobil: 0722; Sync conflict: Phone: (empty)"));
    // The cut is made at the first heading in either language, so both kept parts go at once.
    QCOMPARE(withoutKept(m.entry, english).fields[FieldNote], std::string("nota"));
    // A note that merely begins like the heading is the user's own text: "Sync conflicts" has one
    // letter more than "Sync conflict" and must not be cut off.
    QCOMPARE(withoutKept(entryOf({"Ana", "", "", "", "", "Sync conflicts: none"}), english).fields[FieldNote],
             std::string("Sync conflicts: none"));
}

void TestSyncParts::merge()
{
    QFETCH(TPhoneEntry, base);
    QFETCH(TPhoneEntry, local);
    QFETCH(TPhoneEntry, server);
    QFETCH(TPhoneEntry, merged);
    QFETCH(QList<int>, conflicts);
    const Merged m = mergeEntry(base, local, server);
    // The conflicts are compared as a QList, with their order, so a field reported twice or out of
    // turn fails as well.
    QCOMPARE(QList<int>(m.conflicts.begin(), m.conflicts.end()), conflicts);
    // Compared one field at a time as QByteArray, which Qt Test can print, so a failing row shows
    // the text that differs.
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(QByteArray::fromStdString(m.entry.fields[f]), QByteArray::fromStdString(merged.fields[f]));
}

// Unchanged entries pair exactly (also identical twins, one each); edited
// ones by what they still share; the rest are new or deleted.
void TestSyncParts::pairing()
{
    // The records hold two identical Ions at 1 and 2, and an Eva whom the book no longer has. The
    // book is in another order, has a new Maria, and its Dan has another phone but the same name
    // and address.
    const std::vector<TPhoneEntry> records = {entryOf({"Ana", "021"}), entryOf({"Ion", "022"}), entryOf({"Ion", "022"}),
                                              entryOf({"Dan", "023", "d@e.ro"}), entryOf({"Eva", "024"})};
    const std::vector<TPhoneEntry> book = {entryOf({"Ion", "022"}), entryOf({"Maria"}), entryOf({"Dan", "099", "d@e.ro"}),
                                           entryOf({"Ion", "022"}), entryOf({"Ana", "021"})};
    // Holds pointers into records, so that vector must not grow or go away before the pairing is
    // done.
    std::vector<const TPhoneEntry *> synced;
    for (const TPhoneEntry &e : records)
        synced.push_back(&e);
    const Pairing p = pairEntries(book, synced);
    // Book row to record, with -1 for a new entry. The twins are handed out in order, so row 0
    // takes record 1 and row 3 takes record 2; were both to take the same record, the other card
    // would look deleted. Dan at row 2 still finds record 3.
    QCOMPARE(QList<int>(p.recordOfEntry.begin(), p.recordOfEntry.end()), (QList<int>{1, -1, 3, 2, 0}));
    // The same pairing read backwards: since row 2 has record 3, record 3 has row 2. Eva's -1
    // marks an entry deleted here.
    QCOMPARE(QList<int>(p.entryOfRecord.begin(), p.entryOfRecord.end()), (QList<int>{4, 0, 3, 2, -1}));
}

// The two spellings servers use: a default namespace with the properties
// first (Radicale), prefixed with the status first (Xandikos), and a card
// gone from a sync-collection answer.
void TestSyncParts::multiStatus()
{
    // The first response carries two propstats, one found and one not found; the second has its
    // status directly below the response, with no propstat at all.
    const QByteArray xml =
        "<?xml version='1.0' encoding='utf-8'?>\n"
        "<multistatus xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\">"
        "<sync-token>tok-2</sync-token>"
        "<response><href>/alice/</href><propstat><prop><current-user-principal><href>/alice/</href>"
        "</current-user-principal><resourcetype><principal /><collection /></resourcetype>"
        "<CR:addressbook-home-set><href>/alice/</href></CR:addressbook-home-set></prop>"
        "<status>HTTP/1.1 200 OK</status></propstat><propstat><prop><displayname /></prop>"
        "<status>HTTP/1.1 404 Not Found</status></propstat></response>"
        "<response><href>/alice/a%40b.vcf</href><status>HTTP/1.1 404 Not Found</status></response>"
        "</multistatus>";
    bool ok = false;
    // This overload returns the result and reports success through a bool; the one used for the
    // limits returns the reason for a refusal and fills the result passed in.
    const dav::MultiStatus a = dav::parseMultiStatus(xml, &ok);
    QVERIFY(ok);
    QCOMPARE(a.syncToken, QStringLiteral("tok-2"));
    QCOMPARE(a.resources.size(), std::size_t(2));
    QCOMPARE(a.resources[0].principal, QStringLiteral("/alice/"));
    QCOMPARE(a.resources[0].homeSet, QStringLiteral("/alice/"));
    // A principal that is also a collection must not pass for an address book; that takes the
    // element from the CardDAV namespace.
    QVERIFY(a.resources[0].collection && !a.resources[0].addressBook);
    // The 404 for the missing displayname stands in the later propstat and must not replace the
    // 200 of the properties that were found.
    QCOMPARE(a.resources[0].status, 200);
    QCOMPARE(a.resources[1].status, 404);
    QCOMPARE(dav::hrefKey(a.resources[1].href), QStringLiteral("/alice/a@b.vcf"));

    // With the status ahead of the properties, a parser cannot rely on having read them by the
    // time the status arrives. The prefixes differ too, so names have to be matched by namespace.
    const QByteArray prefixed =
        "<ns0:multistatus xmlns:ns0=\"DAV:\" xmlns:ns1=\"urn:ietf:params:xml:ns:carddav\"><ns0:response>"
        "<ns0:href>/user/contacts/addressbook/</ns0:href><ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status>"
        "<ns0:prop><ns0:resourcetype><ns0:collection /><ns1:addressbook /></ns0:resourcetype>"
        "<ns0:displayname>addressbook</ns0:displayname><ns0:getetag>\"e1\"</ns0:getetag>"
        "<ns1:address-data>BEGIN:VCARD&#13;\nFN:Ana&#13;\nEND:VCARD&#13;\n</ns1:address-data>"
        "</ns0:prop></ns0:propstat></ns0:response></ns0:multistatus>";
    const dav::MultiStatus b = dav::parseMultiStatus(prefixed, &ok);
    QVERIFY(ok);
    QCOMPARE(b.resources.size(), std::size_t(1));
    QVERIFY(b.resources[0].addressBook);
    QCOMPARE(b.resources[0].displayName, QStringLiteral("addressbook"));
    QCOMPARE(b.resources[0].etag, QStringLiteral("\"e1\""));
    // An XML parser turns a raw carriage return plus line feed into a line feed alone. The
    // carriage returns of the card survive because they are sent as references.
    QCOMPARE(b.resources[0].addressData, QByteArray("BEGIN:VCARD\r\nFN:Ana\r\nEND:VCARD\r\n"));

    // Sound XML with a root other than multistatus is refused, as a proxy's error page would be;
    // the next case has the right root but breaks off.
    dav::parseMultiStatus("<html>Bad gateway</html>", &ok);
    QVERIFY(!ok);
    dav::parseMultiStatus("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>", &ok);
    QVERIFY(!ok);
}

// Every spelling of one card's address is one key.
// A listing of at most MaxResponses cards and cards of at most an imported
// entry's size are read; one more of either is refused.
void TestSyncParts::multiStatusLimits_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<dav::Parsed>("parsed");
    QByteArray listing;
    for (qsizetype i = 0; i < dav::MaxResponses; ++i)
        listing += response("/b/" + QByteArray::number(i) + ".vcf");
    QTest::newRow("as many cards as may be") << multiStatusOf(listing) << dav::Parsed::Ok;
    QTest::newRow("one card more") << multiStatusOf(listing + response("/b/x.vcf")) << dav::Parsed::TooManyResponses;
    // The limit is on the card's bytes, not on the size of the XML around it, so a card of exactly
    // this size passes although the answer as a whole is larger.
    const QByteArray full(MaxImportedEntryBytes, 'a');
    QTest::newRow("a card as large as may be") << multiStatusOf(response("/b/a.vcf", full)) << dav::Parsed::Ok;
    QTest::newRow("a card a byte larger") << multiStatusOf(response("/b/a.vcf", full + 'a')) << dav::Parsed::CardTooLarge;
    // Fewer UTF-16 units than the limit, more bytes in UTF-8.
    QTest::newRow("a card of two-byte letters")
        << multiStatusOf(response("/b/a.vcf", QByteArray("\xC8\x99").repeated(MaxImportedEntryBytes / 2 + 1)))
        << dav::Parsed::CardTooLarge;
}

void TestSyncParts::multiStatusLimits()
{
    QFETCH(QByteArray, xml);
    QFETCH(dav::Parsed, parsed);
    dav::MultiStatus status;
    QCOMPARE(dav::parseMultiStatus(xml, &status), parsed);
    // A refused answer leaves no resources, not even those read before the limit was met. A
    // partial listing could otherwise be taken for a whole one, with the rest of the cards seeming
    // to be gone.
    if (parsed != dav::Parsed::Ok)
        QVERIFY(status.resources.empty());
    else
        QVERIFY(!status.resources.empty());
}

// Control characters that XML refuses, in a card's text, become what the
// import's gate makes of them (a blank); everything else is read as sent.
void TestSyncParts::controlCharacters_data()
{
    QTest::addColumn<QByteArray>("cardXml");
    QTest::addColumn<QByteArray>("card");  // null: the answer is unreadable
    // The length is given because the text contains a zero byte that would end it. The literal is
    // in pieces because a hex escape takes every hex digit after it: \x01 followed directly by b
    // would become one character.
    QTest::newRow("raw") << QByteArray("a\x01" "b\x08" "c\x0B" "d\x0C" "e\x1F" "f\0g", 13) << QByteArray("a b c d e f g");
    // The carriage return is written as a reference, since a raw one would be read as a line feed.
    QTest::newRow("tab, line feed and carriage return stay")
        << QByteArray("a\tb\nc&#13;d") << QByteArray("a\tb\nc\rd");
    // Decimal, hexadecimal with a leading zero, and zero itself: a reference to a refused
    // character ends up as the same blank as the raw byte.
    QTest::newRow("references") << QByteArray("a&#1;b&#x0b;c&#31;d&#0;e") << QByteArray("a b c d e");
    QTest::newRow("references XML takes") << QByteArray("&#65;&#x20AC;&#x9;") << QByteArray("A\xE2\x82\xAC\t");
    // A surrogate, a noncharacter, and 1114112, which is 0x110000 and one past the last code
    // point. Each becomes U+FFFD (the bytes EF BF BD) instead of a blank.
    QTest::newRow("references to no character")
        << QByteArray("&#xD800;&#xFFFE;&#1114112;") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Replacing the control byte must leave the bytes of the letters on both sides of it alone.
    QTest::newRow("beside UTF-8 letters") << QByteArray("\xC8\x99\x01\xE2\x82\xAC") << QByteArray("\xC8\x99 \xE2\x82\xAC");
    // The ampersand is decoded once and the result is not looked at again; a second pass would
    // turn this text into a blank.
    QTest::newRow("an escaped ampersand stays text") << QByteArray("&amp;#1;") << QByteArray("&#1;");
    // Within CDATA the reference is plain text but the raw control byte still becomes a blank. The
    // reference after the section gives a second one, hence the two blanks at the end.
    QTest::newRow("CDATA keeps a reference as text") << QByteArray("<![CDATA[&#1;\x01]]>&#1;") << QByteArray("&#1;  ");
    // Replacing control characters must not repair XML that is broken in other ways: with no
    // semicolon the answer stays unreadable.
    QTest::newRow("a reference without its end") << QByteArray("a&#1 b") << QByteArray();
    QTest::newRow("other broken XML") << QByteArray("a<b") << QByteArray();
}

void TestSyncParts::controlCharacters()
{
    QFETCH(QByteArray, cardXml);
    QFETCH(QByteArray, card);
    dav::MultiStatus status;
    const dav::Parsed parsed = dav::parseMultiStatus(multiStatusOf(response("/b/a.vcf", cardXml)), &status);
    // A null expected card means the whole answer is malformed. It is told from an empty one by
    // isNull(), so isEmpty() would not do here.
    if (card.isNull()) {
        QCOMPARE(parsed, dav::Parsed::Malformed);
        return;
    }
    QCOMPARE(parsed, dav::Parsed::Ok);
    QCOMPARE(status.resources.size(), std::size_t(1));
    QCOMPARE(status.resources[0].addressData, card);
    QCOMPARE(status.resources[0].etag, QStringLiteral("\"e\""));
}

// The key is the decoded path without scheme, host, port or query, so escaped and unescaped
// spellings meet: a%40b and a@b are one card. As the host is dropped, a key cannot tell two
// servers apart; isInCollection() checks that on the full URL.
void TestSyncParts::hrefKey_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain path") << "/alice/a.vcf" << "/alice/a.vcf";
    QTest::newRow("escaped") << "/alice/a%40b%20c.vcf" << "/alice/a@b c.vcf";
    QTest::newRow("unescaped") << "/alice/a@b c.vcf" << "/alice/a@b c.vcf";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/alice/\xc8\x99tefan.vcf") << QString::fromUtf8("/alice/\xc8\x99tefan.vcf");
    QTest::newRow("full URL") << "http://127.0.0.1:5232/alice/a.vcf" << "/alice/a.vcf";
    QTest::newRow("without scheme") << "//127.0.0.1:5232/alice/a.vcf" << "/alice/a.vcf";
    QTest::newRow("with a query") << "/alice/a.vcf?v=2" << "/alice/a.vcf";
}

void TestSyncParts::hrefKey()
{
    QFETCH(QString, href);
    QFETCH(QString, key);
    QCOMPARE(dav::hrefKey(href), key);
}

// The switch for plain http matters for http to other hosts only. This machine's own addresses
// need no permission, in whatever case the name is typed, and ftp is refused even with it.
void TestSyncParts::plainHttpOnlyHere_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowPlain");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://dav.example.ro/" << false << true;
    QTest::newRow("http elsewhere") << "http://dav.example.ro/" << false << false;
    QTest::newRow("http elsewhere, allowed") << "http://dav.example.ro/" << true << true;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:5232/" << false << true;
    QTest::newRow("http ::1") << "http://[::1]:5232/" << false << true;
    QTest::newRow("http localhost") << "http://LocalHost/" << false << true;
    // The whole host has to match; a comparison of its beginning would take this foreign name for
    // the local machine.
    QTest::newRow("http 127.0.0.1 as a name's start") << "http://127.0.0.1.example.ro/" << false << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/" << true << false;
}

void TestSyncParts::plainHttpOnlyHere()
{
    QFETCH(QString, url);
    QFETCH(bool, allowPlain);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedServerUrl(QUrl(url), allowPlain), allowed);
}

// A redirect must keep scheme, host and port, where an unwritten port equals the scheme's default
// (80 for http). The one exception is a move from http to https on the same host, with both at
// their default ports.
void TestSyncParts::redirectStaysOnTheServer_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("same server") << "https://dav.example.ro/.well-known/carddav" << "https://dav.example.ro/remote.php/dav/" << true;
    QTest::newRow("same server, port written") << "http://127.0.0.1/" << "http://127.0.0.1:80/ana/" << true;
    QTest::newRow("to https on the same host") << "http://dav.example.ro/" << "https://dav.example.ro/dav/" << true;
    QTest::newRow("to https on another port") << "http://dav.example.ro/" << "https://dav.example.ro:8443/dav/" << false;
    QTest::newRow("another https port") << "https://dav.example.ro/" << "https://dav.example.ro:8443/dav/" << false;
    QTest::newRow("to https from another http port") << "http://127.0.0.1:5232/" << "https://127.0.0.1/" << false;
    // The way back from https is refused even on the same host, as what follows would travel
    // unencrypted.
    QTest::newRow("down to http") << "https://dav.example.ro/" << "http://dav.example.ro/" << false;
    QTest::newRow("another port over http") << "http://127.0.0.1:5232/" << "http://127.0.0.1:8080/" << false;
    QTest::newRow("another host") << "https://dav.example.ro/" << "https://dav.example.com/" << false;
    QTest::newRow("a host that only starts alike") << "https://dav.example.ro/" << "https://dav.example.ro.evil.com/" << false;
}

void TestSyncParts::redirectStaysOnTheServer()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
}

// The cards of a sync are only those below the address book on its own
// server, however the server writes their hrefs.
void TestSyncParts::cardsStayInTheBook_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("inside");
    QTest::newRow("a card") << "/u/book/f1.vcf" << true;
    QTest::newRow("written whole") << "https://DAV.example.ro/u/book/f1.vcf" << true;
    QTest::newRow("below a folder of the book") << "/u/book/sub/f.vcf" << true;
    // Resolved against the book's URL. The slash at the end of that URL matters: with it f1.vcf
    // becomes /u/book/f1.vcf, without it /u/f1.vcf.
    QTest::newRow("relative") << "f1.vcf" << true;
    // A server's listing can include the collection itself, which is no card.
    QTest::newRow("the book itself") << "/u/book/" << false;
    // Judged after the dots are resolved, giving /u/other/f2.vcf, although the text as sent begins
    // with the book's path. Writing the dots as %2e makes no difference.
    QTest::newRow("up and out") << "/u/book/../other/f2.vcf" << false;
    QTest::newRow("up and out, encoded") << "/u/book/%2e%2e/other/f2.vcf" << false;
    QTest::newRow("up and out, relative") << "../other/f2.vcf" << false;
    QTest::newRow("elsewhere on the host") << "/elsewhere/f3.vcf" << false;
    // The comparison has to include the slash after the book's name, because /u/bookish also
    // begins with /u/book.
    QTest::newRow("a book that only starts alike") << "/u/bookish/f.vcf" << false;
    QTest::newRow("another host") << "http://127.0.0.2:8108/steal/f1.vcf" << false;
    QTest::newRow("another port") << "https://dav.example.ro:8443/u/book/f1.vcf" << false;
    QTest::newRow("plain http") << "http://dav.example.ro/u/book/f1.vcf" << false;
    QTest::newRow("no host") << "//" << false;
}

void TestSyncParts::cardsStayInTheBook()
{
    QFETCH(QString, href);
    QFETCH(bool, inside);
    const QUrl book(QStringLiteral("https://dav.example.ro/u/book/"));
    // The test resolves the href before asking, so isInCollection() gets a full URL here and can
    // compare scheme, host and port besides the path.
    QCOMPARE(isInCollection(book, book.resolved(QUrl(href))), inside);
}

void TestSyncParts::typedAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url");
    QTest::newRow("host only: https") << "dav.example.ro" << "https://dav.example.ro/";
    // Blanks around the address are dropped. A host followed by a colon can be read as a scheme by
    // a URL parser, so the https has to be put in front before parsing.
    QTest::newRow("host and port") << " cloud.example.ro:8443 " << "https://cloud.example.ro:8443/";
    // A path is kept as typed, without a slash added at its end; only a missing path becomes a
    // single slash.
    QTest::newRow("host and path") << "cloud.example.ro/remote.php/dav" << "https://cloud.example.ro/remote.php/dav";
    QTest::newRow("http kept as typed") << "http://127.0.0.1:5232" << "http://127.0.0.1:5232/";
    // Blanks alone give an empty URL rather than an https address without a host.
    QTest::newRow("nothing") << "   " << "";
}

void TestSyncParts::typedAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, url);
    QCOMPARE(serverUrlOf(typed).toString(), url);
}

void TestSyncParts::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = syncSettingsPath(dir.filePath(QStringLiteral("zorbel.ini")));
    QCOMPARE(path, dir.filePath(QStringLiteral("zorbel.syncsettings.json")));
    // A missing file reads as default settings, which do not count as configured.
    QCOMPARE(loadSyncSettings(path), SyncSettings());
    QVERIFY(!loadSyncSettings(path).configured());
    SyncSettings s;
    s.server = QStringLiteral("cloud.example.ro");
    s.user = QStringLiteral("ana");
    s.addressBook = QStringLiteral("https://cloud.example.ro/dav/ana/c/");
    s.addressBookName = QStringLiteral("Contacte");
    s.trustedCertificate = QStringLiteral("AB:CD");
    s.allowPlainHttp = true;
    s.automatic = true;
    s.atClose = true;
    s.everyMinutes = 15;
    // Given in UTC and in whole seconds.
    s.lastSync = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::UTC);
    s.lastStatus = QStringLiteral("2 primite, 1 trimise, 0 sters");
    saveSyncSettings(path, s);
    QCOMPARE(loadSyncSettings(path), s);
    // The time is also compared by itself, so its loss shows up whatever the comparison of whole
    // settings covers.
    QCOMPARE(loadSyncSettings(path).lastSync, s.lastSync);
    QVERIFY(loadSyncSettings(path).configured());
    // The key is the user and the server as typed, joined by an @; changing either one leads to
    // another key.
    QCOMPARE(s.passwordKey(), QStringLiteral("ana@cloud.example.ro"));
    QFile file(path);
    // Cut-off JSON falls back to the defaults, as a missing file does, with nothing kept from the
    // earlier save.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"format\":");
    file.close();
    QCOMPARE(loadSyncSettings(path), SyncSettings());
}

// A file written before the sync at close, the interval and the last sync
// were kept reads as it did then: none of them.
void TestSyncParts::olderSettingsFileReads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorbel.syncsettings.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The format number is the same 1 as in the state files above, and the keys for closing,
    // interval and last sync are simply absent. Missing keys must therefore take their defaults
    // and not make the file count as damaged.
    file.write(R"({"format": 1, "server": "dav.example.ro", "user": "ana", "addressBook": "https://dav.example.ro/ana/c/",
                  "addressBookName": "Contacte", "trustedCertificate": "", "allowPlainHttp": false, "automatic": true})");
    file.close();
    const SyncSettings s = loadSyncSettings(path);
    QVERIFY(s.configured());
    QVERIFY(s.automatic);
    QVERIFY(!s.atClose);
    QCOMPARE(s.everyMinutes, 0);
    QVERIFY(!s.lastSync.isValid());
    QVERIFY(s.lastStatus.isEmpty());
}

// Rows the sync deleted go, changed ones change in place, new ones come at
// the end; a list that sorts itself is sorted once after.
void TestSyncParts::outcomeReachesTheList_data()
{
    QTest::addColumn<bool>("autoSort");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("unsorted") << false << QStringList{"Bogdan", "Aaron", "Abel"};
    QTest::newRow("sorting itself") << true << QStringList{"Aaron", "Abel", "Bogdan"};
}

// Rows 0 to 3 are Ana, Bogdan, Cornel and Dan. The outcome keeps 1 with a new phone, turns 3 into
// Aaron and adds Abel; rows 0 and 2 are named by no origin and so go.
void TestSyncParts::outcomeReachesTheList()
{
    QFETCH(bool, autoSort);
    QFETCH(QStringList, names);
    PhoneList list;
    list.appendEntries({entryOf({"Ana", "1"}), entryOf({"Bogdan", "2"}), entryOf({"Cornel", "3"}), entryOf({"Dan", "4"})});
    list.setSortColumn(FieldName);
    list.setAutoSort(autoSort);
    SyncOutcome outcome;
    outcome.entries = {entryOf({"Bogdan", "9"}), entryOf({"Aaron", "4"}), entryOf({"Abel", "5"})};
    // One origin per entry: its row in the list before the sync, or -1 for a new one. The numbers
    // refer to the old rows, so sorting after the first change would spoil the later ones: Aaron
    // would move away from row 3.
    outcome.origin = {1, 3, -1};
    applyOutcome(list, outcome);
    // Applying the outcome must leave the user's setting as it was, whether the list sorts itself
    // or not.
    QCOMPARE(list.autoSort(), autoSort);
    QStringList got;
    for (int r = 0; r < list.count(); ++r)
        got << QString::fromLatin1(list.entry(r).name());
    QCOMPARE(got, names);
    // Looked up by name because the two rows of the table put the entries in different places. The
    // phones show that the contents moved along with the names.
    const int bogdan = int(got.indexOf("Bogdan"));
    QCOMPARE(list.entry(bogdan).fields[FieldPhone], std::string("9"));
    QCOMPARE(list.entry(int(got.indexOf("Aaron"))).fields[FieldPhone], std::string("4"));
}

// Runs with a core application only, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncParts)
#include "tst_syncparts.moc"
