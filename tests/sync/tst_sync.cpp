// Two-way sync against real CardDAV servers started here on 127.0.0.1.
#include "davserver.h"
#include "fakedav.h"
#include "../io/iotest.h"
#include "io/vcard.h"
#include "sync/syncengine.h"
#include "sync/syncrunner.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// Builds a version 3.0 card. The lines must end in CRLF themselves, since END:VCARD follows
// directly: "FN:Ana" without it would give "FN:AnaEND:VCARD" and a card with no end.
QByteArray card(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + lines + "END:VCARD\r\n";
}

// Long vCard lines are folded as a line break and a space, and a server may fold where it likes,
// so a search in the raw text could miss a value that is there. CRLF goes first: taking out "\n "
// first would leave a stray "\r" inside the value. The text is a copy, so the caller's card keeps
// its folds.
QByteArray unfolded(QByteArray text)
{
    return text.replace("\r\n ", "").replace("\n ", "");
}

// Keeps the order of the entries, so comparing the result with a list checks the order too. Where
// cards arrive in no set order, compare sets or sort the entries first.
QStringList names(const std::vector<TPhoneEntry> &entries)
{
    QStringList out;
    for (const TPhoneEntry &e : entries)
        out << QString::fromLatin1(e.name());
    return out;
}

// The opening tag only: the caller appends the responses and the closing tag, or leaves the tag
// open to make an answer that is cut or has no end. It declares the prefixes d and c that the
// fragments of listed() and fetched() rely on.
const QByteArray MultiStatusOpen = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";

// One card in a listing, with the fixed ETag "e". It is a fragment, to be placed after
// MultiStatusOpen, where its prefix is declared. The href goes in unescaped, so it must hold no
// XML special characters.
QByteArray listed(const QByteArray &href)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>\"e\"</d:getetag></d:prop>"
           "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// One card in a multiget's answer; the card as XML text.
QByteArray fetched(const QByteArray &href, const QByteArray &cardXml)
{
    // Unlike listed(), this is a whole document with its closing tag. The card goes in as it is,
    // without escaping, so that a reference such as &#1; reaches the client exactly as the test
    // wrote it.
    return MultiStatusOpen + "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>\"e\"</d:getetag>"
           "<c:address-data>" + cardXml + "</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
           "</d:response></d:multistatus>";
}

// The fields not named here keep their defaults, so raw stays unset and FakeDav frames the body
// with its true Content-Length.
FakeAnswer multistatus(const QByteArray &body)
{
    return FakeAnswer{207, body, {{"Content-Type", "application/xml"}}};
}

// One sync of the entries, from an empty state, with the given client.
SyncOutcome syncOnce(DavClient &client, const QUrl &book, const std::vector<TPhoneEntry> &entries, int waitMs = 20000)
{
    // The starting state names the book but has no token and no records, so whatever either side
    // holds is new to the other. The engine lives only for this call; the client is the caller's,
    // who can set its timeouts and deadlines before.
    SyncEngine engine(&client);
    QSignalSpy finished(&engine, &SyncEngine::finished);
    engine.start(book, entries, SyncState{book.toString(), {}, {}});
    // On failure the QTRY macros leave the enclosing function with a plain return, which a
    // function returning a value cannot do. The lambda takes that return instead, and execution
    // goes on to the outcome of an unfinished sync. Callers that look closely at the outcome
    // therefore check QTest::currentTestFailed() first.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, waitMs); }();
    return engine.outcome();
}

// What the book and its state file hold between two syncs.
struct Book {
    // Tests change this list between two syncs to play the user's edits and leave the state alone.
    // The difference between the two is what the next sync has to find.
    std::vector<TPhoneEntry> entries;
    // Replaced only by the state of an outcome. Changing a record by hand would make the next sync
    // compare with something the two sides never agreed on.
    SyncState state;
};

} // namespace

// Tests with a "kind" column run once for each real server; those that need a single real server
// use m_radicale directly, and those about faults talk to a FakeDav with a client of their own.
// The real-server tests share m_client and m_book, so a test sets m_book before it calls sync()
// and may not count on a client without earlier requests.
class TestSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // QTest calls the slot named like the test plus _data before the test and runs the test once
    // for each row it adds. The name must match exactly, or the test would run without a row and
    // QFETCH would find no "kind".
    void firstSyncBothWaysThenNothing_data() { servers(); }
    void firstSyncBothWaysThenNothing();
    void editsAndDeletesBothWays_data() { servers(); }
    void editsAndDeletesBothWays();
    void conflictKeepsBothValues_data() { servers(); }
    void conflictKeepsBothValues();
    void conflictOnACardWithABirthday_data() { servers(); }
    void conflictOnACardWithABirthday();
    void serverCardKeepsWhatTheBookCannotHold_data() { servers(); }
    void serverCardKeepsWhatTheBookCannotHold();
    void changedMeanwhileIsRefused_data() { servers(); }
    void changedMeanwhileIsRefused();
    void wrongPasswordChangesNothing();
    void serverDownChangesNothing();
    void serverKilledMidSync();
    void silentServerTimesOut();
    void runnerCancelsAtOnce();
    void serverFullChangesNothing();
    void oneRefusedAmongSeveralSent();
    void refusedCardsBlockNothing_data();
    void refusedCardsBlockNothing();
    void unreadableFetchCostsOnlyItsCards();
    void readOnlyBookSyncsOneWay();
    void hrefsOutsideTheBookGetNothing();
    void redirectElsewhereIsRefused();
    void manyDeletionsAskFirst_data();
    void manyDeletionsAskFirst();
    void tooLargeAnswerIsRefused_data();
    void tooLargeAnswerIsRefused();
    void tricklingServerEnds_data();
    void tricklingServerEnds();
    void controlCharactersReadAsTheImportReads();
    void cutAnswerIsNamed_data();
    void cutAnswerIsNamed();
    void httpsToPlainHttpIsNamed();

private:
    void servers();
    DavServer *server();
    // A fresh address book on the row's server.
    QUrl addressBook();
    void sync(Book &book, SyncOutcome *outcome, const QString &password = QString::fromLatin1(DavServer::Password));
    // The cards on the server, by href, as another client sees them.
    QMap<QString, QByteArray> cards(const QUrl &book, DavServer *on = nullptr);  // null: the row's server
    QString hrefOf(const QMap<QString, QByteArray> &cards, const QByteArray &piece);

    // Both objects exist from initTestCase() on, even for a program that is not installed, so a
    // test can ask for program() without a null check.
    std::unique_ptr<DavServer> m_radicale, m_xandikos;
    // Made at first use and kept from test to test, so its request count goes on growing: tests
    // compare differences. A test that needs a count from zero, or has spoiled the credentials,
    // replaces or drops it.
    std::unique_ptr<DavClient> m_client;
    // The address that sync() works on. It must end in a slash: resolving "maria.vcf" against an
    // address without one would replace the book's own name instead of adding to it.
    QUrl m_book;
    // Counts address books over all tests and rows, so no two get the same name and no row finds
    // cards left by another.
    int m_books = 0;
};

void TestSync::initTestCase()
{
    // Both are created before the loop below looks at them; a server whose program was not found
    // is not started, and its rows skip.
    m_radicale = std::make_unique<DavServer>(DavServer::Radicale);
    m_xandikos = std::make_unique<DavServer>(DavServer::Xandikos);
    for (DavServer *s : {m_radicale.get(), m_xandikos.get()})
        if (!s->program().isEmpty())
            s->start();
}

void TestSync::cleanupTestCase()
{
    m_radicale.reset();
    m_xandikos.reset();
}

void TestSync::servers()
{
    // The column is an int because QFETCH asks for exactly the type and name given here; server()
    // reads it back under the same name.
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(DavServer::Radicale);
    QTest::newRow("xandikos") << int(DavServer::Xandikos);
}

DavServer *TestSync::server()
{
    // Works only inside a test whose data function called servers(). Other tests must name their
    // server, which is why cards() takes one as an argument.
    QFETCH(int, kind);
    return kind == DavServer::Radicale ? m_radicale.get() : m_xandikos.get();
}

QUrl TestSync::addressBook()
{
    // The counter goes up before use, so the first book is "carte1", the next "carte2", and so on,
    // whichever server the row uses.
    return server()->newAddressBook(QStringLiteral("carte%1").arg(++m_books));
}

// Runs one sync of m_book and gives the book its outcome, also when the sync failed: the tests
// that expect no change compare the book afterwards, so the outcome of a failed sync must hold the
// old entries.
void TestSync::sync(Book &book, SyncOutcome *outcome, const QString &password)
{
    if (!m_client)
        m_client = std::make_unique<DavClient>();
    // Set on every call, so a wrong password given once does not carry over through the shared
    // client to the next sync.
    m_client->setCredentials(QString::fromLatin1(DavServer::User), password);
    SyncEngine engine(m_client.get());
    QSignalSpy finished(&engine, &SyncEngine::finished);
    engine.start(m_book, book.entries, book.state);
    // On a timeout this returns from sync() before anything is stored: the book and *outcome stay
    // as they were, and the calling test goes on with them, already marked as failed.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    *outcome = engine.outcome();
    book.entries = outcome->entries;
    book.state = outcome->state;
}

QMap<QString, QByteArray> TestSync::cards(const QUrl &book, DavServer *on)
{
    // The requests go through the DavServer, not through m_client, so looking at the server does
    // not disturb the request counts that tests take from the client.
    if (!on)
        on = server();
    QByteArray body;
    // Depth 1 lists the book and its direct members. The book comes back as a collection and is
    // left out below; each card is then fetched on its own. Hrefs may be bare paths, so they are
    // resolved against the book's address.
    on->request("PROPFIND", book, dav::etagsBody(), &body, {{"Depth", "1"}});
    bool ok = false;
    const dav::MultiStatus listing = dav::parseMultiStatus(body, &ok);
    QMap<QString, QByteArray> out;
    for (const dav::Resource &r : listing.resources)
        if (!r.collection)
            out.insert(r.href, on->get(book.resolved(QUrl(r.href))));
    return out;
}

// The href of the first card, in href order, whose unfolded text holds the piece; empty when none
// does, which tests also use to show that a card is gone. It is a plain substring search:
// "FN:Persoana 1" also finds "FN:Persoana 17".
QString TestSync::hrefOf(const QMap<QString, QByteArray> &cards, const QByteArray &piece)
{
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        if (unfolded(it.value()).contains(piece))
            return it.key();
    return {};
}

void TestSync::firstSyncBothWaysThenNothing()
{
    if (server()->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    m_book = addressBook();
    // 201 says the card was created, so the book was really new. These two cards are known only to
    // the server, and the two entries below only to the book, so one sync has to move two each
    // way.
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl("maria.vcf")),
                               card("maria", "FN:Maria Pop\r\nTEL;TYPE=CELL:0722 100 100\r\n")), 201);
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl("dan.vcf")),
                               card("dan", "FN:Dan\r\nEMAIL:dan@example.ro\r\nBDAY:1980-01-02\r\n")), 201);
    Book book{{entryOf({"Ana", "021 111"}), entryOf({"Ion", "", "ion@example.ro"})}, {}};

    SyncOutcome out;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.received, 2);
    QCOMPARE(out.sent, 2);
    // The book's own entries keep their places in front. The cards from the server follow in no
    // set order, so the full list is compared as a set.
    QCOMPARE(names(book.entries).mid(0, 2), (QStringList{"Ana", "Ion"}));
    const QStringList all = names(book.entries);
    QCOMPARE(QSet<QString>(all.begin(), all.end()), (QSet<QString>{"Ana", "Ion", "Maria Pop", "Dan"}));
    // Entries 2 and 3 are Maria and Dan in either order. Only Maria has a mobile number, so the
    // two fields joined give her number whichever comes first, and would show it if Dan had got
    // one too.
    QCOMPARE(QByteArray::fromStdString(book.entries[2].fields[FieldMobile] + book.entries[3].fields[FieldMobile]),
             QByteArray("0722 100 100"));
    const QMap<QString, QByteArray> onServer = cards(m_book);
    QCOMPARE(onServer.size(), 4);
    QVERIFY(!hrefOf(onServer, "FN:Ana").isEmpty());
    QVERIFY(!hrefOf(onServer, "EMAIL:ion@example.ro").isEmpty());
    // One record for each card known to both sides, whichever side it came from: two sent and two
    // received make 4.
    QCOMPARE(book.state.records.size(), std::size_t(4));

    // Nothing changed: one request, nothing moves.
    const int before = m_client->requestCount();
    const std::vector<TPhoneEntry> entries = book.entries;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(m_client->requestCount() - before, 1);
    QCOMPARE(out.received + out.sent + out.deleted, 0);
    QVERIFY(book.entries == entries);
}

void TestSync::editsAndDeletesBothWays()
{
    if (server()->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    m_book = addressBook();
    // Four entries so that each kind of change below falls on a different one: edit here, delete
    // here, edit there, delete there. Together with the new card, nothing can hide behind a
    // conflict.
    Book book{{entryOf({"Ana", "021"}), entryOf({"Ion", "022"}), entryOf({"Dan", "023"}), entryOf({"Eva", "024"})}, {}};
    SyncOutcome out;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.sent, 4);

    // Here: Ana's number changes, Ion goes. There: Dan gets an e-mail, Eva
    // goes, Radu comes.
    book.entries[0].fields[FieldPhone] = "031";
    // Index 1 is Ion; Dan and Eva move up one place. A deletion in the book is nothing more than
    // an entry that is gone while its record is still in the state.
    book.entries.erase(book.entries.begin() + 1);
    // The sync chose the names of the cards it sent, so the test has to find their hrefs by
    // content.
    QMap<QString, QByteArray> onServer = cards(m_book);
    const QString dan = hrefOf(onServer, "FN:Dan"), eva = hrefOf(onServer, "FN:Eva");
    QVERIFY(!dan.isEmpty() && !eva.isEmpty());
    QByteArray danCard = onServer.value(dan);
    // Puts the new property just before the end of the card as the server returned it, so
    // everything else in it stays and the e-mail is the only difference the sync can see.
    danCard.replace("END:VCARD", "EMAIL:dan@example.ro\r\nEND:VCARD");
    // Servers answer a replaced or deleted card with different success codes, such as 201 or 204;
    // dividing by 100 accepts any 2xx.
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl(dan)), danCard) / 100, 2);
    QCOMPARE(server()->request("DELETE", m_book.resolved(QUrl(eva)), {}) / 100, 2);
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl("radu.vcf")), card("radu", "FN:Radu\r\nTEL:025\r\n")), 201);

    const int before = m_client->requestCount();
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    // The changes, one listing, one fetch for the three cards that matter
    // and, as there is something to send, one look at the user's rights.
    QCOMPARE(m_client->requestCount() - before, 5);
    QCOMPARE(out.sent, 1);
    QCOMPARE(out.received, 2);
    // Counts both directions: Ion goes from the server and Eva from the book.
    QCOMPARE(out.deleted, 2);
    QCOMPARE(names(book.entries), (QStringList{"Ana", "Dan", "Radu"}));
    QCOMPARE(book.entries[1].fields[FieldEmail], std::string("dan@example.ro"));
    onServer = cards(m_book);
    QCOMPARE(onServer.size(), 3);
    QVERIFY(hrefOf(onServer, "FN:Ion").isEmpty());
    // The colon before and the CRLF after tie the match to the whole value, whatever parameters
    // the TEL line carries; the old number 021 or a longer one would not pass.
    QVERIFY(unfolded(onServer.value(hrefOf(onServer, "FN:Ana"))).contains(":031\r\n"));

    // Both sides agree now.
    sync(book, &out);
    QCOMPARE(out.received + out.sent + out.deleted, 0);
}

void TestSync::conflictKeepsBothValues()
{
    if (server()->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    m_book = addressBook();
    // The sixth value is the note. It is there from the start so the test can tell the user's own
    // note from what the conflict adds to it.
    Book book{{entryOf({"Ana", "021", "", "", "", "colega"})}, {}};
    SyncOutcome out;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));

    // Both sides now move away from the 021 they agreed on, here to 031 and below to 041. A change
    // on one side only would just be copied over and would be no conflict.
    book.entries[0].fields[FieldPhone] = "031";
    const QString href = book.state.records.at(0).href;
    QByteArray there = server()->get(m_book.resolved(QUrl(href)));
    there.replace(":021\r\n", ":041\r\n");
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl(href)), there) / 100, 2);

    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.conflicts, QStringList{"Ana"});
    QCOMPARE(book.entries.size(), std::size_t(1));
    // The book's number wins and goes to the server, and the server's value is kept in the note
    // after "; ", so neither number is lost.
    QCOMPARE(book.entries[0].fields[FieldPhone], std::string("031"));
    QCOMPARE(book.entries[0].fields[FieldNote], std::string("colega; Conflict sincronizare: Telefon: 041"));
    const QByteArray onServer = unfolded(server()->get(m_book.resolved(QUrl(href))));
    QVERIFY2(onServer.contains(":031\r\n"), onServer.constData());
    // The value kept from the conflict is the book's; the card's note stays its own.
    QVERIFY2(!onServer.contains("Conflict"), onServer.constData());
    QVERIFY2(onServer.contains("NOTE:colega\r\n"), onServer.constData());

    // Nothing more to send, and the kept value stays while the server
    // changes something else.
    sync(book, &out);
    // The text added to the note must not count as an edit by the user. If it did, this sync would
    // send the card again, with the conflict in its NOTE.
    QCOMPARE(out.sent + out.received, 0);
    there = server()->get(m_book.resolved(QUrl(href)));
    there.replace("END:VCARD", "EMAIL:ana@example.ro\r\nEND:VCARD");
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl(href)), there) / 100, 2);
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    // A change of another field on the server merges into the entry. The kept value is found again
    // in the note afterwards, neither dropped nor added a second time.
    QCOMPARE(out.received, 1);
    QCOMPARE(book.entries[0].fields[FieldEmail], std::string("ana@example.ro"));
    QCOMPARE(book.entries[0].fields[FieldNote], std::string("colega; Conflict sincronizare: Telefon: 041"));
    QVERIFY(!unfolded(server()->get(m_book.resolved(QUrl(href)))).contains("Conflict"));
}

// A conflict on a card with a birthday: what the book shows of the birthday
// in the note never goes into the card's NOTE, and after the next change on
// the server the note holds the birthday once.
void TestSync::conflictOnACardWithABirthday()
{
    if (server()->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    m_book = addressBook();
    const QUrl url = m_book.resolved(QUrl("mara.vcf"));
    // The card has no NOTE of its own, so a NOTE that turns up on the server later can only have
    // come from the sync.
    QCOMPARE(server()->request("PUT", url, card("mara", "FN:Mara\r\nTEL:021\r\nBDAY:1985-12-24\r\n")), 201);
    Book book;
    SyncOutcome out;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    // The book shows the birthday as text in its note. From here on the note mixes text made from
    // the card with what the user writes, and the sync has to tell them apart.
    QCOMPARE(book.entries.at(0).fields[FieldNote], std::string("Zi de nastere: 1985-12-24"));

    book.entries[0].fields[FieldPhone] = "031";
    QByteArray there = server()->get(url);
    there.replace(":021\r\n", ":041\r\n");
    QCOMPARE(server()->request("PUT", url, there) / 100, 2);
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(book.entries[0].fields[FieldNote], std::string("Zi de nastere: 1985-12-24; Conflict sincronizare: Telefon: 041"));
    QByteArray onServer = unfolded(server()->get(url));
    QVERIFY2(onServer.contains(":031\r\n") && !onServer.contains("NOTE"), onServer.constData());

    // A note of the user's own goes to the card, and only that.
    book.entries[0].fields[FieldNote] = "de sunat; " + book.entries[0].fields[FieldNote];
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.sent, 1);
    onServer = unfolded(server()->get(url));
    QVERIFY2(onServer.contains("NOTE:de sunat\r\n"), onServer.constData());
    QVERIFY2(!onServer.contains("Zi de nastere") && !onServer.contains("Conflict"), onServer.constData());

    // A change from the server makes the sync bring the card into the entry again, the moment at
    // which the birthday or the kept value could be added to a note that already holds them.
    there = server()->get(url);
    there.replace("END:VCARD", "EMAIL:mara@example.ro\r\nEND:VCARD");
    QCOMPARE(server()->request("PUT", url, there) / 100, 2);
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    const QByteArray note = QByteArray::fromStdString(book.entries[0].fields[FieldNote]);
    // Counted rather than compared with the full text, because the order of the parts does not
    // matter here: each must be there exactly once.
    QCOMPARE(note.count("1985-12-24"), 1);
    QCOMPARE(note.count("Conflict sincronizare: Telefon: 041"), 1);
}

void TestSync::serverCardKeepsWhatTheBookCannotHold()
{
    if (server()->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    m_book = addressBook();
    // One value of well over 120 characters, long enough to be folded on the way. It must come
    // back unbroken once unfolded() has joined it.
    const QByteArray photo = "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP" + QByteArray(120, 'A') + "8=";
    QCOMPARE(server()->request("PUT", m_book.resolved(QUrl("elena.vcf")),
                               card("elena", "FN:Elena\r\nN:;Elena;;;\r\nTEL;TYPE=CELL:0733\r\nTEL;TYPE=WORK:021\r\n"
                                             "TEL;TYPE=HOME:022\r\nBDAY:1991-03-04\r\nORG:Vantro\r\n"
                                             "PHOTO;ENCODING=b;TYPE=JPEG:" + photo + "\r\n")),
             201);
    Book book;
    SyncOutcome out;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(names(book.entries), QStringList{"Elena"});

    // The one edit made here is the mobile number. The card sent for it must still carry the
    // photo, the birthday and the other numbers, so it has to be built from the server's card and
    // not from the entry alone.
    book.entries[0].fields[FieldMobile] = "0744";
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.sent, 1);
    const QByteArray text = unfolded(server()->get(m_book.resolved(QUrl("elena.vcf"))));
    for (const QByteArray &piece : {QByteArray(":0744\r\n"), photo, QByteArray("BDAY:1991-03-04"), QByteArray(":022\r\n"),
                                    QByteArray(":021\r\n"), QByteArray("ORG:Vantro")})
        QVERIFY2(text.contains(piece), (piece + " missing in\n" + text).constData());
    // The number is replaced where it stood. Had the new one been added as a further TEL line, the
    // check for 0744 above would pass and the old number would still be there.
    QVERIFY(!text.contains("0733"));
    // The birthday that the book shows in its note must not travel back as a NOTE beside the BDAY
    // line.
    QVERIFY2(!text.contains("NOTE"), text.constData());
}

// A card changed by another client since its ETag was read is not
// overwritten.
void TestSync::changedMeanwhileIsRefused()
{
    if (server()->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    m_book = addressBook();
    Book book{{entryOf({"Ana", "021"})}, {}};
    SyncOutcome out;
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    // A copy of the record from the first sync. The PUT that follows gives the card a new ETag, so
    // the one held here is out of date on purpose.
    const SyncRecord record = book.state.records.at(0);
    const QUrl url = m_book.resolved(QUrl(record.href));
    QCOMPARE(server()->request("PUT", url, card(record.uid.toUtf8(), "FN:Ana\r\nTEL:051\r\n")) / 100, 2);

    DavReply reply;
    bool done = false;
    // Calls the client directly, without an engine, to see the refusal itself. The callback writes
    // to local variables by reference, so the test must wait for it before they go out of scope.
    m_client->put(url, card(record.uid.toUtf8(), "FN:Ana\r\nTEL:061\r\n"), record.etag, [&](const DavReply &r) {
        reply = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QCOMPARE(reply.error.kind, DavError::Changed);
    QVERIFY(unfolded(server()->get(url)).contains(":051\r\n"));

    // The sync that follows takes the other client's number.
    sync(book, &out);
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    // The direct PUT touched neither the book nor its state, so for the sync the entry is
    // unchanged since the last agreement and only the server moved. That makes 051 a plain update,
    // with no conflict.
    QCOMPARE(book.entries.at(0).fields[FieldPhone], std::string("051"));
}

void TestSync::wrongPasswordChangesNothing()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    // This test has no "kind" column, so the server is named directly; server() could not be used
    // here.
    m_book = m_radicale->newAddressBook(QStringLiteral("parola"));
    Book book{{entryOf({"Ana", "021"})}, {}};
    const Book before = book;
    SyncOutcome out;
    sync(book, &out, QStringLiteral("gresita"));
    QCOMPARE(out.error.kind, DavError::WrongPassword);
    QCOMPARE(out.error.status, 401);
    QVERIFY(book.entries == before.entries);
    QVERIFY(book.state.records.empty());
    m_client.reset();  // its credentials were wrong
}

void TestSync::serverDownChangesNothing()
{
    // Listening on port 0 gets a free port from the system; once the probe is closed, nothing
    // listens there and a connection is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_book = QUrl(QStringLiteral("http://127.0.0.1:%1/ana/carte/").arg(probe.serverPort()));
    probe.close();
    // The state remembers Ana, whom the book does not have, and the book has Ion, whom the state
    // does not know. So a deletion and a new card are both waiting, and neither may be carried out
    // or noted when the server cannot be reached.
    SyncState state{m_book.toString(), QStringLiteral("tok"), {{"/ana/carte/a.vcf", "\"e\"", "a", entryOf({"Ana"})}}};
    Book book{{entryOf({"Ion"})}, state};
    SyncOutcome out;
    sync(book, &out);
    QCOMPARE(out.error.kind, DavError::Connection);
    QVERIFY(book.entries == std::vector<TPhoneEntry>{entryOf({"Ion"})});
    QCOMPARE(book.state, state);
}

// The book stays as it was, the state keeps only cards that did reach the
// server, and the next sync finishes the work without a duplicate.
void TestSync::serverKilledMidSync()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    // A server of its own, since it is stopped in the middle; stopping the shared one would take
    // it away from the tests that follow. The local name hides the method server() in this test.
    DavServer server(DavServer::Radicale);
    server.start();
    m_book = server.newAddressBook(QStringLiteral("oprit"));
    Book book;
    for (int i = 0; i < 60; ++i)
        book.entries.push_back(entryOf({"Persoana " + QByteArray::number(i), "07" + QByteArray::number(i)}));
    const Book before = book;

    // A new client, so that the count of 10 below is made up of this sync's requests. With the
    // shared one, earlier tests could have passed 10 before the sync began.
    m_client = std::make_unique<DavClient>();
    m_client->setCredentials(QString::fromLatin1(DavServer::User), QString::fromLatin1(DavServer::Password));
    SyncEngine engine(m_client.get());
    QSignalSpy finished(&engine, &SyncEngine::finished);
    engine.start(m_book, book.entries, book.state);
    // Ten requests in, some of the 60 cards may have gone out and many are still to go. The second
    // condition ends the wait early if the sync stops by itself; the check of the error below then
    // shows it.
    QTRY_VERIFY_WITH_TIMEOUT(m_client->requestCount() >= 10 || finished.count() > 0, 30000);
    server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    const SyncOutcome out = engine.outcome();
    QCOMPARE(out.error.kind, DavError::Connection);
    QVERIFY(out.entries == before.entries);
    QVERIFY(out.state.records.size() < 60);
    // Only the state is taken over: the entries of a failed sync were just shown to equal the old
    // ones.
    book.state = out.state;

    server.restart();
    const QMap<QString, QByteArray> reached = cards(m_book, &server);
    // Checked in one direction only. A card may have reached the server while the answer to its
    // PUT was lost, so the server may hold cards that the state does not record; the next sync has
    // to recognise those instead of sending them twice.
    for (const SyncRecord &r : book.state.records)
        QVERIFY2(reached.contains(r.href), qPrintable(r.href));
    SyncOutcome again;
    sync(book, &again);
    QVERIFY2(!again.error, qPrintable(again.error.debugText()));
    QCOMPARE(book.entries.size(), std::size_t(60));
    QVERIFY(book.entries == before.entries);
    QCOMPARE(cards(m_book, &server).size(), 60);
    QCOMPARE(book.state.records.size(), std::size_t(60));
}

// A server that takes the connection and never answers.
void TestSync::silentServerTimesOut()
{
    // With a null handler FakeDav still reads and notes the requests but sends nothing back.
    FakeDav silent(nullptr);
    DavClient client;
    client.setTimeout(1000);
    SyncEngine engine(&client);
    QSignalSpy finished(&engine, &SyncEngine::finished);
    const std::vector<TPhoneEntry> entries{entryOf({"Ana", "021"})};
    QElapsedTimer clock;
    clock.start();
    engine.start(silent.url("/ana/carte/"), entries, {});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // With a timeout of 1000 ms this leaves room for a slow machine, but not for five such waits
    // one after another.
    QVERIFY2(clock.elapsed() < 5000, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(engine.outcome().error.kind, DavError::Timeout);
    QVERIFY(engine.outcome().entries == entries);
    QVERIFY(engine.outcome().state.records.empty());
    // The request did arrive, so the timeout came from waiting for the answer and not from a
    // failed connection.
    QVERIFY(!silent.requests().isEmpty());
}

// The window's syncs run on a thread of their own; a cancel (the menu
// item, the program closing) still ends one at once, and a runner destroyed
// in the middle of a sync stops without waiting for the server.
void TestSync::runnerCancelsAtOnce()
{
    FakeDav silent(nullptr);
    const std::vector<TPhoneEntry> entries{entryOf({"Ana", "021"})};
    // Builds a fresh request for each of the two runners, with an empty state, so both start the
    // same way.
    const auto request = [&] {
        SyncRequest r;
        r.addressBook = silent.url("/ana/carte/");
        r.state = SyncState{};
        return r;
    };
    SyncRunner runner;
    QSignalSpy finished(&runner, &SyncRunner::finished);
    runner.start(request(), entries);
    QVERIFY(runner.isRunning());
    // Waits until the server has the request, so the cancel falls in the middle of waiting for an
    // answer and not before the thread has begun.
    QTRY_COMPARE_WITH_TIMEOUT(silent.requests().size(), 1, 10000);
    runner.cancel();
    // Compared directly, without waiting: finished must have been emitted by the time cancel()
    // returns, since no event loop runs in between.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!runner.isRunning());
    const SyncResult result = runner.takeResult();
    QCOMPARE(result.outcome.error.kind, DavError::Cancelled);
    QVERIFY(result.outcome.entries == entries);
    QVERIFY(!result.stateNew);
    QCOMPARE(runner.requestCount(), 1);

    QElapsedTimer clock;
    clock.start();
    {
        // The inner scope destroys the runner while its request is still waiting, and the clock
        // includes the destructor. The server's list still holds the first runner's request, so
        // the second one makes 2.
        SyncRunner other;
        other.start(request(), entries);
        QTRY_COMPARE_WITH_TIMEOUT(silent.requests().size(), 2, 10000);
    }
    QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()).constData());
}

void TestSync::serverFullChangesNothing()
{
    // Everything but a PUT gets an empty book with the token "t1". The sync therefore gets as far
    // as sending before it meets the full server.
    FakeDav full([](const QByteArray &verb, const QByteArray &, const QByteArray &) {
        if (verb == "PUT")
            return FakeAnswer{507, {}, {}};
        return FakeAnswer{207, "<d:multistatus xmlns:d=\"DAV:\"><d:sync-token>t1</d:sync-token></d:multistatus>",
                          {{"Content-Type", "application/xml"}}};
    });
    DavClient client;
    SyncEngine engine(&client);
    QSignalSpy finished(&engine, &SyncEngine::finished);
    const std::vector<TPhoneEntry> entries{entryOf({"Ana", "021"}), entryOf({"Ion", "022"})};
    const QUrl book = full.url("/ana/carte/");
    const SyncState state{book.toString(), {}, {}};
    engine.start(book, entries, state);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(engine.outcome().error.kind, DavError::ServerFull);
    QCOMPARE(engine.outcome().error.status, 507);
    QVERIFY(engine.outcome().entries == entries);
    // Equal to the starting state, so even the token "t1" is not kept. A failure like this leaves
    // the next sync exactly where this one began.
    QCOMPARE(engine.outcome().state, state);
    QVERIFY(full.requests().last().startsWith("PUT /ana/carte/"));
}

// Cards go out a few at once. One refused among them is named and kept
// here; the others go, the state holds exactly the cards that reached the
// server, and the next sync sends the refused one once.
void TestSync::oneRefusedAmongSeveralSent()
{
    // These variables are declared before the server because its handler holds references to them;
    // being destroyed in reverse order, they outlive it.
    QMap<QByteArray, QByteArray> stored;  // path -> ETag
    QByteArray refused;
    int puts = 0;
    FakeDav fake([&](const QByteArray &verb, const QByteArray &path, const QByteArray &) {
        if (verb == "PUT") {
            // Counts PUTs over both syncs, so a single one is ever refused: of the first sync's
            // eight, number 2 fails and seven are stored. The refused card comes again as number 9
            // and is taken.
            if (++puts == 2) {
                refused = path;
                return FakeAnswer{403, {}, {}};
            }
            // All cards here are new, so a PUT to a path already stored means a card sent twice.
            // It is refused instead of quietly replacing the first.
            if (stored.contains(path))
                return FakeAnswer{412, {}, {}};
            const QByteArray etag = "\"e" + QByteArray::number(puts) + '"';
            stored.insert(path, etag);
            return FakeAnswer{201, {}, {{"ETag", etag}}};
        }
        // Listing or sync-collection alike: every card and its ETag.
        QByteArray body = "<d:multistatus xmlns:d=\"DAV:\">";
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            body += "<d:response><d:href>" + it.key() + "</d:href><d:propstat><d:prop><d:getetag>" + it.value()
                + "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        return FakeAnswer{207, body + "</d:multistatus>", {{"Content-Type", "application/xml"}}};
    });
    // Sent one at a time, the first would wait for the others and time out.
    fake.holdFirst("PUT", 4);
    DavClient client;
    client.setTimeout(5000);
    const QUrl url = fake.url("/ana/carte/");
    Book book{{}, {url.toString(), {}, {}}};
    for (int i = 0; i < 8; ++i)
        book.entries.push_back(entryOf({"Persoana " + QByteArray::number(i), "07" + QByteArray::number(i)}));
    const Book before = book;
    // Does not change the book, so the caller can compare the outcome with it before taking it
    // over. A timeout returns from the lambda alone, hence the currentTestFailed() check after
    // each call.
    auto syncWithFake = [&](SyncOutcome *out) {
        SyncEngine engine(&client);
        QSignalSpy finished(&engine, &SyncEngine::finished);
        engine.start(url, book.entries, book.state);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        *out = engine.outcome();
    };
    auto stateHrefs = [&] {
        QSet<QByteArray> hrefs;
        for (const SyncRecord &r : book.state.records)
            hrefs.insert(r.href.toUtf8());
        return hrefs;
    };
    auto storedHrefs = [&] {
        const QList<QByteArray> keys = stored.keys();
        return QSet<QByteArray>(keys.begin(), keys.end());
    };

    SyncOutcome out;
    syncWithFake(&out);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.refused.size(), 1);
    QCOMPARE(out.sent, 7);
    QVERIFY(out.entries == before.entries);
    book.state = out.state;
    QCOMPARE(stored.size(), 7);
    QVERIFY(!stateHrefs().contains(refused));
    // Equal sets rule out both errors: a record for a card that never arrived, and a stored card
    // without a record, which the next sync would meet as unknown.
    QCOMPARE(stateHrefs(), storedHrefs());
    for (const SyncRecord &r : book.state.records)
        QCOMPARE(r.etag.toUtf8(), stored.value(r.href.toUtf8()));

    syncWithFake(&out);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    book.entries = out.entries;
    book.state = out.state;
    QVERIFY(book.entries == before.entries);
    QCOMPARE(stored.size(), 8);
    QCOMPARE(book.state.records.size(), std::size_t(8));
    QCOMPARE(stateHrefs(), storedHrefs());
}

// A listing that names cards on another host, up and out of the book and
// elsewhere on the host: none of them gets a request, with or without the
// password; they are counted, and the book's own card arrives. A state that
// remembers such an address (from before they were refused) forgets it, and
// its entry goes to the book as a new card.
namespace {

// An address book in memory behind FakeDav: every listing names every card
// with its ETag; PUT and DELETE answer as `refuse` says for the card.
struct MemoryBook {
    QMap<QByteArray, std::pair<QByteArray, QByteArray>> cards;  // path -> ETag, card
    // Returns the status to refuse with, or 0 to accept. It is asked before the cards are touched,
    // so a refused PUT or DELETE changes nothing.
    std::function<int(const QByteArray &verb, const QByteArray &path)> refuse = [](auto &, auto &) { return 0; };
    bool writable = true;
    bool brokenFetch = false;  // the cards' fetch answers XML that cannot be read
    // Goes up with each accepted PUT, so a rewritten card gets a new ETag even if its text is the
    // same. Tests that insert cards directly give them tags of another form, such as "a1", which
    // cannot meet "e1".
    int etags = 0;

    // Apart from PUT and DELETE, the request's body and not its verb decides the answer. The
    // listing at the end takes whatever was not recognised, so a new kind of question needs its
    // own branch before it.
    FakeAnswer answer(const QByteArray &verb, const QByteArray &path, const QByteArray &body)
    {
        const QList<std::pair<QByteArray, QByteArray>> xml{{"Content-Type", "application/xml"}};
        auto response = [](const QByteArray &href, const QByteArray &props) {
            return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
                   + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        };
        QByteArray out = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
        if (verb == "PUT" || verb == "DELETE") {
            if (const int status = refuse(verb, path))
                return {status, {}, {}};
            if (verb == "DELETE") {
                cards.remove(path);
                return {204, {}, {}};
            }
            const QByteArray etag = "\"e" + QByteArray::number(++etags) + '"';
            cards.insert(path, {etag, body});
            return {201, {}, {{"ETag", etag}}};
        }
        if (body.contains("current-user-privilege-set")) {
            out += response(path, "<d:current-user-privilege-set><d:privilege><d:read/></d:privilege>"
                                  + QByteArray(writable ? "<d:privilege><d:write/></d:privilege>" : "")
                                  + "</d:current-user-privilege-set>");
        } else if (body.contains("addressbook-multiget") && brokenFetch) {
            // The HTTP answer is whole and has the right length; it is the XML that stops inside
            // an open href. The client thus has to fail in parsing, not in the transfer.
            return {207, out + "<d:response><d:href>", xml};
        } else if (body.contains("addressbook-multiget")) {
            // Finds the asked hrefs without an XML parser: split at '<', an opening tag gives
            // "d:href>/u/carte/ana.vcf", and dropping its 7 leading characters leaves the path.
            // Closing tags begin with '/' and do not match. This depends on the client writing the
            // prefix d. Paths not in the book are left out of the answer.
            for (const QByteArray &piece : body.split('<'))
                if (piece.startsWith("d:href>")) {
                    const QByteArray href = piece.mid(7);
                    if (cards.contains(href))
                        out += response(href, "<d:getetag>" + cards[href].first + "</d:getetag><c:address-data>"
                                                  + cards[href].second + "</c:address-data>");
                }
        } else {
            // No sync token is given, and a deleted card shows only by its absence from the full
            // list.
            for (auto it = cards.cbegin(); it != cards.cend(); ++it)
                out += response(it.key(), "<d:getetag>" + it.value().first + "</d:getetag>");
        }
        return {207, out + "</d:multistatus>", xml};
    }
};

// A MemoryBook served on 127.0.0.1, and a book synced with it.
struct MemoryServer {
    MemoryServer() { client.setTimeout(5000); }

    // One sync; the book takes its outcome. False when it did not end.
    bool sync(Book &book, SyncOutcome *out)
    {
        // Waits with qWaitFor because the function returns a value, which the QTRY macros do not
        // allow. When it returns false, neither the book nor *out has been touched, so callers
        // wrap it in QVERIFY.
        SyncEngine engine(&client);
        QSignalSpy finished(&engine, &SyncEngine::finished);
        engine.start(url, book.entries, book.state);
        if (!QTest::qWaitFor([&] { return finished.count() == 1; }, 20000))
            return false;
        *out = engine.outcome();
        book.entries = out->entries;
        book.state = out->state;
        return true;
    }
    Book emptyBook() const { return Book{{}, {url.toString(), {}, {}}}; }

    // The order of these members matters: the handler of fake uses memory through this, and url
    // asks fake for its port while it is being initialised.
    MemoryBook memory;
    FakeDav fake{[this](const QByteArray &verb, const QByteArray &path, const QByteArray &body) {
        return memory.answer(verb, path, body);
    }};
    DavClient client;
    QUrl url = fake.url("/u/carte/");
};

// New cards arrive in no set order.
void sortByName(std::vector<TPhoneEntry> &entries)
{
    // Lets a test use fixed indexes after a first sync: once sorted, entry 0 is Ana and entry 1 is
    // Ion, whichever arrived first.
    std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.name() < b.name(); });
}

} // namespace

// A card the server refuses (a shared book that may not be written, or one
// changed there every time it is sent) stays here as it is, is named, and
// is sent again next time; every other change of the sync goes through.
void TestSync::refusedCardsBlockNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("403") << 403;
    QTest::newRow("412 twice") << 412;
}

void TestSync::refusedCardsBlockNothing()
{
    // Two first cards come from the server so that the sync which meets the refusal has one of
    // each: a refused edit, a new card to send, a deletion and an arrival.
    QFETCH(int, status);
    MemoryServer dav;
    MemoryBook &memory = dav.memory;
    QList<QByteArray> refusedPuts;
    memory.refuse = [&](const QByteArray &verb, const QByteArray &path) {
        if (verb == "PUT" && path.endsWith("/ana.vcf")) {
            refusedPuts << path;
            return status;
        }
        return 0;
    };
    Book book = dav.emptyBook();
    memory.cards.insert("/u/carte/ana.vcf", {"\"a1\"", card("ana", "FN:Ana\r\nTEL:021\r\n")});
    memory.cards.insert("/u/carte/ion.vcf", {"\"i1\"", card("ion", "FN:Ion\r\nTEL:022\r\n")});
    SyncOutcome out;
    QVERIFY(dav.sync(book, &out));
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    sortByName(book.entries);
    QCOMPARE(names(book.entries), (QStringList{"Ana", "Ion"}));

    // Here Ana's number changes and Eva comes; there Ion goes and Radu comes.
    book.entries[0].fields[FieldPhone] = "031";
    book.entries.push_back(entryOf({"Eva", "024"}));
    memory.cards.remove("/u/carte/ion.vcf");
    memory.cards.insert("/u/carte/radu.vcf", {"\"r1\"", card("radu", "FN:Radu\r\nTEL:025\r\n")});
    QVERIFY(dav.sync(book, &out));
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.refused, QStringList{"Ana"});
    // After a 412 the card is tried a second time in the same sync, since it may only have changed
    // on the server meanwhile; a 403 is taken as final after one try.
    QCOMPARE(refusedPuts.size(), status == 412 ? 2 : 1);
    // Ion has gone and Radu has come in at the end, so both changes from the server went through
    // although Ana's card was refused.
    QCOMPARE(names(book.entries), (QStringList{"Ana", "Eva", "Radu"}));
    QCOMPARE(book.entries[0].fields[FieldPhone], std::string("031"));
    QCOMPARE(out.sent, 1);  // Eva
    QVERIFY(unfolded(memory.cards.value("/u/carte/ana.vcf").second).contains("TEL:021\r\n"));

    // Once the server takes it, the next sync sends it, and only it.
    memory.refuse = [](const QByteArray &, const QByteArray &) { return 0; };
    // Ana was not edited again. That she is sent now shows that the refusal left her change marked
    // as still to be sent.
    QVERIFY(dav.sync(book, &out));
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QVERIFY(out.refused.isEmpty());
    QCOMPARE(out.sent, 1);
    QVERIFY(unfolded(memory.cards.value("/u/carte/ana.vcf").second).contains(":031\r\n"));
    QVERIFY(dav.sync(book, &out));
    QCOMPARE(out.sent + out.received + out.deleted, 0);
}

// An answer that cannot be read costs only the cards it was to bring, this
// time: the rest of the sync goes through, and the next one brings them.
void TestSync::unreadableFetchCostsOnlyItsCards()
{
    MemoryServer dav;
    MemoryBook &memory = dav.memory;
    memory.brokenFetch = true;
    memory.cards.insert("/u/carte/ana.vcf", {"\"a1\"", card("ana", "FN:Ana\r\nTEL:021\r\n")});
    Book book = dav.emptyBook();
    book.entries = {entryOf({"Eva", "024"})};
    SyncOutcome out;
    // The first round meets the unreadable answer and checks what still got through; the second
    // runs with the fetch working, and the checks after the loop see its outcome.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(dav.sync(book, &out));
        QVERIFY2(!out.error, qPrintable(out.error.debugText()));
        if (round == 0) {
            QCOMPARE(names(book.entries), QStringList{"Eva"});
            QCOMPARE(out.sent, 1);
            // Ana's card, which could not be fetched, and Eva's, which was sent all the same. Ana
            // must not be taken for known in the state, or the next round would not ask for her.
            QCOMPARE(memory.cards.size(), 2);
            memory.brokenFetch = false;
        }
    }
    QCOMPARE(names(book.entries), (QStringList{"Eva", "Ana"}));
    QCOMPARE(out.received, 1);
    QCOMPARE(out.sent, 0);
}

// A book the server says the user may only read: nothing is sent, every
// change from the server arrives, and the outcome says so once.
void TestSync::readOnlyBookSyncsOneWay()
{
    MemoryServer dav;
    MemoryBook &memory = dav.memory;
    memory.writable = false;
    memory.cards.insert("/u/carte/ana.vcf", {"\"a1\"", card("ana", "FN:Ana\r\nTEL:021\r\n")});
    memory.cards.insert("/u/carte/ion.vcf", {"\"i1\"", card("ion", "FN:Ion\r\nTEL:022\r\n")});
    Book book = dav.emptyBook();
    SyncOutcome out;
    // The first round only receives. After it the book gets an edit, a deletion and a new entry,
    // all of which would need writing, while Radu appears on the server; the second round must let
    // in Radu and send none of the three.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(dav.sync(book, &out));
        QVERIFY2(!out.error, qPrintable(out.error.debugText()));
        if (round == 0) {
            sortByName(book.entries);
            QCOMPARE(names(book.entries), (QStringList{"Ana", "Ion"}));
            book.entries[0].fields[FieldPhone] = "031";
            book.entries.erase(book.entries.begin() + 1);
            book.entries.push_back(entryOf({"Eva", "024"}));
            memory.cards.insert("/u/carte/radu.vcf", {"\"r1\"", card("radu", "FN:Radu\r\nTEL:025\r\n")});
        }
    }
    QVERIFY(out.readOnly);
    QVERIFY(out.refused.isEmpty());
    QCOMPARE(out.sent, 0);
    // Ion, deleted in the book, is not brought back although the server still has him, and Ana
    // keeps her new number. A book that can only be read does not undo what the user does locally.
    QCOMPARE(names(book.entries), (QStringList{"Ana", "Eva", "Radu"}));
    QCOMPARE(book.entries[0].fields[FieldPhone], std::string("031"));
    // The list covers both rounds, so this also rules out a write that was tried and then given
    // up.
    for (const QByteArray &request : dav.fake.requests())
        QVERIFY2(!request.startsWith("PUT") && !request.startsWith("DELETE"), request.constData());
    QCOMPARE(memory.cards.size(), 3);
}

void TestSync::hrefsOutsideTheBookGetNothing()
{
    // The bodies are kept because a foreign address could also leak inside a multiget, sent to the
    // right path but asking for the wrong card.
    QList<QByteArray> bodies;
    FakeDav fake([&](const QByteArray &verb, const QByteArray &path, const QByteArray &body) {
        bodies << body;
        if (verb == "PUT")
            return FakeAnswer{201, {}, {{"ETag", "\"new\""}}};
        if (verb == "REPORT" && body.contains("addressbook-multiget"))
            return FakeAnswer{207,
                              "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                              "<d:response><d:href>/ana/carte/own.vcf</d:href><d:propstat><d:prop>"
                              "<d:getetag>\"o\"</d:getetag><c:address-data>BEGIN:VCARD\r\nVERSION:3.0\r\n"
                              "FN:Own Card\r\nUID:own\r\nEND:VCARD\r\n</c:address-data></d:prop>"
                              "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>",
                              {{"Content-Type", "application/xml"}}};
        Q_UNUSED(path);
        QByteArray listing = "<d:multistatus xmlns:d=\"DAV:\">";
        // One card inside the book and three outside it: on another host, out of the book through
        // "..", and elsewhere on the same host. The second begins with the book's own path, so
        // comparing the start of the text alone would let it in.
        for (const QByteArray &href : {QByteArray("/ana/carte/own.vcf"), QByteArray("http://127.0.0.2:8108/steal/f1.vcf"),
                                      QByteArray("/ana/carte/../alta/f2.vcf"), QByteArray("/elsewhere/f3.vcf")})
            listing += "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>\"o\"</d:getetag>"
                       "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        return FakeAnswer{207, listing + "</d:multistatus>", {{"Content-Type", "application/xml"}}};
    });
    DavClient client;
    client.setTimeout(5000);
    const QUrl url = fake.url("/ana/carte/");
    // The record points outside the book, but its entry is the same Ion the book holds. Once the
    // record is dropped, nothing links Ion to a card any more, so he counts as new.
    SyncState state{url.toString(), {}, {{"/elsewhere/old.vcf", "\"x\"", "old", entryOf({"Ion"})}}};
    SyncEngine engine(&client);
    QSignalSpy finished(&engine, &SyncEngine::finished);
    engine.start(url, {entryOf({"Ion"})}, state);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const SyncOutcome out = engine.outcome();
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    // The three foreign addresses in the listing and the one remembered in the state.
    QCOMPARE(out.skipped, 4);
    // The requests are kept as "VERB /path", so the second word is the path. A missing one gives
    // an empty text, which fails the check instead of passing it.
    for (const QByteArray &request : fake.requests())
        QVERIFY2(request.split(' ').value(1).startsWith("/ana/carte/") && !request.contains(".."), request.constData());
    for (const QByteArray &body : bodies)
        QVERIFY2(!body.contains("steal") && !body.contains("alta") && !body.contains("elsewhere"), body.constData());
    QCOMPARE(out.entries.size(), std::size_t(2));
    QCOMPARE(out.entries[1].fields[FieldName], "Own Card");
    QCOMPARE(out.sent, 1);  // Ion, under a new name in the book
    for (const SyncRecord &r : out.state.records)
        QVERIFY2(r.href.startsWith(QStringLiteral("/ana/carte/")), qPrintable(r.href));
}

// A redirect to another port of the same host is not followed, and the
// message says where the server sent the request.
void TestSync::redirectElsewhereIsRefused()
{
    // Only the scheme and port differ from the book's address; the path is the same, so it is the
    // change of server that must stop the request.
    FakeDav fake([&](const QByteArray &, const QByteArray &, const QByteArray &) {
        return FakeAnswer{301, {}, {{"Location", "https://127.0.0.1:9/ana/carte/"}}};
    });
    DavClient client;
    client.setTimeout(5000);
    const QUrl url = fake.url("/ana/carte/");
    SyncEngine engine(&client);
    QSignalSpy finished(&engine, &SyncEngine::finished);
    engine.start(url, {entryOf({"Ana"})}, SyncState{});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const SyncOutcome out = engine.outcome();
    QCOMPARE(out.error.kind, DavError::Redirected);
    QCOMPARE(out.error.detail, QStringLiteral("https://127.0.0.1:9/ana/carte/"));
    QCOMPARE(fake.requests().size(), 1);
    QVERIFY(out.entries == std::vector<TPhoneEntry>{entryOf({"Ana"})});
}

void TestSync::manyDeletionsAskFirst_data()
{
    // For the rows without a question, "answer" is true because the deletions go ahead: the checks
    // at the end then treat them like a yes, and nothing counts as declined.
    QTest::addColumn<bool>("here");  // deleted in the book, else on the server
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("answer");
    QTest::newRow("7 of 20 here, no") << true << 7 << true << false;
    QTest::newRow("7 of 20 there, no") << false << 7 << true << false;
    QTest::newRow("7 of 20 here, yes") << true << 7 << true << true;
    QTest::newRow("5 of 20 here: no question") << true << 5 << false << true;
    QTest::newRow("5 of 20 there: no question") << false << 5 << false << true;
}

void TestSync::manyDeletionsAskFirst()
{
    QFETCH(bool, here);
    QFETCH(int, count);
    QFETCH(bool, asks);
    QFETCH(bool, answer);
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    m_book = m_radicale->newAddressBook(QStringLiteral("sterse%1").arg(++m_books));
    Book book;
    for (int i = 0; i < 20; ++i)
        book.entries.push_back(entryOf({"Persoana " + QByteArray::number(i)}));
    SyncOutcome out;
    if (!m_client)
        m_client = std::make_unique<DavClient>();
    m_client->setCredentials(QString::fromLatin1(DavServer::User), QString::fromLatin1(DavServer::Password));
    {
        // This sync only makes the 20 cards known to both sides. The engine ends with the block,
        // before the second one uses the same client, and the state is all that is kept of it.
        SyncEngine first(m_client.get());
        QSignalSpy done(&first, &SyncEngine::finished);
        first.start(m_book, book.entries, book.state);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
        QVERIFY(!first.outcome().error);
        book.state = first.outcome().state;
    }
    if (here) {
        book.entries.erase(book.entries.begin(), book.entries.begin() + count);
    } else {
        const QMap<QString, QByteArray> onServer = cards(m_book, m_radicale.get());
        // The search for number 1 may find any of 10 to 19 instead, whichever href sorts first.
        // The seven hrefs are still different, as the searches for 0 and for 2 to 6 match one card
        // each, and the test depends on the count alone.
        for (int i = 0; i < count; ++i)
            QCOMPARE(m_radicale->request("DELETE", m_book.resolved(QUrl(hrefOf(onServer, "FN:Persoana " + QByteArray::number(i)))), {}) / 100, 2);
    }
    const Book before = book;

    SyncEngine engine(m_client.get());
    QSignalSpy asked(&engine, &SyncEngine::deletionsToConfirm);
    QSignalSpy finished(&engine, &SyncEngine::finished);
    engine.start(m_book, book.entries, book.state);
    // Waits for whichever comes first. A sync that asks does not finish before its answer, and one
    // that does not ask would never emit the other signal.
    QTRY_VERIFY_WITH_TIMEOUT(asked.count() + finished.count() > 0, 30000);
    QCOMPARE(asked.count(), asks ? 1 : 0);
    if (asks) {
        // The first number is what would go from the book, the second what would go from the
        // server. A deletion made here is still to be done there, so 7 deleted here gives 0 and 7.
        QCOMPARE(asked.front().at(0).toInt(), here ? 0 : count);
        QCOMPARE(asked.front().at(1).toInt(), here ? count : 0);
        engine.answerDeletions(answer);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    out = engine.outcome();
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.declined, !answer);
    // Declining brings nothing back: with 7 deleted on the server it still has 13 cards after a
    // no. It keeps all 20 only when the deletions were made in the book and refused.
    QCOMPARE(cards(m_book, m_radicale.get()).size(), here && !answer ? 20 : 20 - count);
    if (answer) {
        QCOMPARE(out.deleted, count);
        QCOMPARE(out.entries.size(), std::size_t(20 - count));
    } else {
        // Nothing deleted on either side; the question comes again next time.
        QVERIFY(out.entries == before.entries);
        QCOMPARE(out.state, before.state);
        QCOMPARE(out.deleted, 0);
    }
}

// Past a limit the request fails, the sync stops and the book stays as it
// was; a body is not read to its end.
void TestSync::tooLargeAnswerIsRefused_data()
{
    QTest::addColumn<QByteArray>("headers");  // of a streamed listing; empty: an answer below
    QTest::addColumn<int>("cards");           // in the listing
    QTest::addColumn<int>("noteBytes");       // of the one card fetched
    QTest::addColumn<QString>("limit");
    const QByteArray head = "HTTP/1.1 207 X\r\nContent-Type: application/xml\r\nConnection: close\r\n";
    QTest::newRow("64 MiB without a length") << QByteArray(head + "\r\n") << 0 << 0 << "16 MiB";
    QTest::newRow("64 MiB announced") << QByteArray(head + "Content-Length: 67108864\r\n\r\n") << 0 << 0 << "16 MiB";
    // One card past the limit, so the limit itself is met exactly; the listing is otherwise well
    // formed and complete.
    QTest::newRow("100001 cards listed") << QByteArray() << 100001 << 0 << "100000 cards";
    // The note alone fills 1 MiB, so the card with its other lines is just over it.
    QTest::newRow("a card past 1 MiB") << QByteArray() << 1 << 1024 * 1024 << "1 MiB";
}

void TestSync::tooLargeAnswerIsRefused()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, cards);
    QFETCH(int, noteBytes);
    QFETCH(QString, limit);
    constexpr qint64 Streamed = 64 * 1024 * 1024;
    FakeDav fake([&](const QByteArray &, const QByteArray &, const QByteArray &body) {
        // With raw set, the status, body and headers in front are not used. The stream repeats a
        // valid response, so a reader finds nothing wrong in the XML and must stop because of the
        // size.
        if (!headers.isEmpty())
            return FakeAnswer{0, {}, {}, headers + MultiStatusOpen, 0, listed("/ana/carte/x.vcf"), Streamed};
        if (body.contains("addressbook-multiget"))
            return multistatus(fetched("/ana/carte/0.vcf", card("0", "FN:Ana\r\nNOTE:" + QByteArray(noteBytes, 'n') + "\r\n")));
        QByteArray listing = MultiStatusOpen;
        for (int i = 0; i < cards; ++i)
            listing += listed("/ana/carte/" + QByteArray::number(i) + ".vcf");
        return multistatus(listing + "</d:multistatus>");
    });
    DavClient client;
    client.setTimeout(20000);
    const std::vector<TPhoneEntry> entries{entryOf({"Ion", "021"})};
    const SyncOutcome out = syncOnce(client, fake.url("/ana/carte/"), entries, 60000);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(out.error.kind, DavError::TooLarge);
    QCOMPARE(out.error.detail, limit);
    QVERIFY(out.entries == entries);
    QVERIFY(out.state.records.empty());
    // Nothing more after the refusal: no second listing, no card asked for
    // past it, nothing sent.
    QCOMPARE(fake.requests().size(), noteBytes > 0 ? 2 : 1);
    if (!headers.isEmpty()) {
        // The server notices the closed connection a little after the client has given up, so this
        // has to wait.
        QTRY_VERIFY2_WITH_TIMEOUT(fake.closedEarly(), QByteArray::number(fake.streamed()).constData(), 20000);
        // Half is 32 MiB. The client stops at 16 MiB, and the rest allows for bytes already on
        // their way: the server keeps up to about 1 MiB waiting, and the system's socket buffers
        // hold more.
        QVERIFY2(fake.streamed() < Streamed / 2, QByteArray::number(fake.streamed()).constData());
    }
}

// A server that sends a byte now and then, forever: the request's own
// deadline ends it, and so does the sync's.
void TestSync::tricklingServerEnds_data()
{
    QTest::addColumn<int>("requestDeadlineMs");
    QTest::addColumn<int>("syncDeadlineMs");  // 0: none
    QTest::addColumn<int>("kind");
    QTest::newRow("the request's deadline") << 1500 << 0 << int(DavError::Timeout);
    // The request's own deadline is ten minutes away, so of the two only the sync's can end this
    // row.
    QTest::newRow("the sync's deadline") << 600000 << 1500 << int(DavError::Deadline);
}

void TestSync::tricklingServerEnds()
{
    QFETCH(int, requestDeadlineMs);
    QFETCH(int, syncDeadlineMs);
    QFETCH(int, kind);
    QByteArray listing = MultiStatusOpen;
    // At one byte each 50 ms, 100000 bytes would take 5000 seconds, so the answer cannot end by
    // itself during the test.
    while (listing.size() < 100000)
        listing += listed("/ana/carte/a.vcf");
    listing += "</d:multistatus>";
    FakeDav fake([&](const QByteArray &, const QByteArray &, const QByteArray &) {
        FakeAnswer a;
        // The headers trickle as well. A deadline of 1500 ms falls after about 30 bytes, before
        // they are whole, so it has to cover the wait for them and not just the body.
        a.raw = "HTTP/1.1 207 X\r\nContent-Type: application/xml\r\nContent-Length: " + QByteArray::number(listing.size())
            + "\r\n\r\n" + listing;
        a.trickleMs = 50;
        return a;
    });
    DavClient client;
    client.setTimeout(10000);
    client.setRequestDeadline(requestDeadlineMs);
    if (syncDeadlineMs > 0)
        client.setDeadline(std::chrono::milliseconds(syncDeadlineMs));
    const std::vector<TPhoneEntry> entries{entryOf({"Ana", "021"})};
    QElapsedTimer clock;
    clock.start();
    const SyncOutcome out = syncOnce(client, fake.url("/ana/carte/"), entries, 30000);
    if (QTest::currentTestFailed())
        return;
    // The same 10 seconds as the client's timeout: ending sooner shows that the deadline stopped
    // the request and not that timeout.
    QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(int(out.error.kind), kind);
    if (kind == DavError::Deadline)
        QCOMPARE(out.error.detail, QStringLiteral("1"));  // minutes, rounded up
    QVERIFY(out.entries == entries);
    QCOMPARE(fake.requests().size(), 1);
}

// Control characters in a card, raw or as references, which XML cannot
// carry: the card arrives as the import reads the same card from a file,
// and the answer's other cards with it.
void TestSync::controlCharactersReadAsTheImportReads()
{
    const QByteArray asXml = card("c", "FN:Ana\x01Pop\r\nTEL:021\x0B 111\r\nNOTE:a&#1;b&#x0B;c&#x1F;d\x7F\xC8\x99\x1F\xC8\x9B\r\n");
    // The same card with the note's references written as the bytes they stand for. The literals
    // are split because a hex escape takes in every hex digit after it: "\x01b" would be one
    // character, not \x01 followed by b.
    const QByteArray asFile = card("c", "FN:Ana\x01Pop\r\nTEL:021\x0B 111\r\nNOTE:a\x01" "b\x0B" "c\x1F" "d\x7F\xC8\x99\x1F\xC8\x9B\r\n");
    const ContactRead imported = readVCards(asFile.toStdString());
    QCOMPARE(imported.entries.size(), std::size_t(1));
    FakeDav fake([&](const QByteArray &, const QByteArray &, const QByteArray &body) {
        if (body.contains("addressbook-multiget"))
            return multistatus(fetched("/ana/carte/c.vcf", asXml));
        return multistatus(MultiStatusOpen + listed("/ana/carte/c.vcf") + "</d:multistatus>");
    });
    DavClient client;
    client.setTimeout(5000);
    const SyncOutcome out = syncOnce(client, fake.url("/ana/carte/"), {});
    QVERIFY2(!out.error, qPrintable(out.error.debugText()));
    QCOMPARE(out.entries.size(), std::size_t(1));
    // The import's result is the expected value, so if its treatment of control characters
    // changes, the sync must change with it.
    QVERIFY(out.entries[0] == imported.entries[0]);
    // Fixes one result in plain text, a space for the control character. Comparing the two readers
    // alone would also pass if both went wrong in the same way.
    QCOMPARE(out.entries[0].fields[FieldName], std::string("Ana Pop"));
    QCOMPARE(out.received, 1);
}

// The server closes the connection inside its answer.
void TestSync::cutAnswerIsNamed_data()
{
    QTest::addColumn<QByteArray>("raw");
    // Well under 5000 bytes and without its closing tag. Both rows promise 5000, the first in
    // Content-Length and the second as the chunk size, 1388 in hexadecimal.
    const QByteArray part = MultiStatusOpen + listed("/ana/carte/a.vcf");
    QTest::newRow("short of its length")
        << QByteArray("HTTP/1.1 207 X\r\nContent-Type: application/xml\r\nContent-Length: 5000\r\n\r\n" + part);
    QTest::newRow("inside a chunk")
        << QByteArray("HTTP/1.1 207 X\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + part);
}

void TestSync::cutAnswerIsNamed()
{
    QFETCH(QByteArray, raw);
    FakeDav fake([&](const QByteArray &, const QByteArray &, const QByteArray &) {
        FakeAnswer a;
        // With no piece and no stream to follow, FakeDav writes these bytes and closes the
        // connection at once.
        a.raw = raw;
        return a;
    });
    DavClient client;
    client.setTimeout(5000);
    const std::vector<TPhoneEntry> entries{entryOf({"Ana", "021"})};
    const SyncOutcome out = syncOnce(client, fake.url("/ana/carte/"), entries);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(out.error.kind, DavError::Cut);
    QVERIFY(out.entries == entries);
    QCOMPARE(fake.requests().size(), 1);
}

// An https address whose server speaks plain http: the address is named,
// and nothing goes over plain http instead.
void TestSync::httpsToPlainHttpIsNamed()
{
    // The answer would be a good one if a plain request arrived, so the sync could succeed by
    // falling back to http. The empty request list at the end shows that it did not try.
    FakeDav plain([](const QByteArray &, const QByteArray &, const QByteArray &) { return multistatus(MultiStatusOpen + "</d:multistatus>"); });
    QUrl book = plain.url("/ana/carte/");
    // The port stays the same, so the client sends a TLS greeting to a plain server. FakeDav
    // answers that with a 400 before it parses or notes a request.
    book.setScheme(QStringLiteral("https"));
    DavClient client;
    client.setTimeout(5000);
    client.setCredentials(QStringLiteral("ana"), QStringLiteral("secret"));
    const SyncOutcome out = syncOnce(client, book, {entryOf({"Ana"})});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(out.error.kind, DavError::NoTls);
    // The error names scheme, host and port without the path, which is enough to tell the user
    // which server does not speak TLS.
    QCOMPARE(out.error.detail, QStringLiteral("https://127.0.0.1:%1").arg(book.port()));
    QVERIFY(plain.requests().isEmpty());
}

// Guiless: an event loop for sockets and timers without needing a display. The include after it is
// required because the class with Q_OBJECT is defined in a .cpp file, so its generated code has to
// be compiled here.
QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"
