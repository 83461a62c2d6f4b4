// Finding an account's address books from what a user types, and the
// server's certificate: refused when it does not verify, accepted when it is
// the one the user trusted.
#include "davserver.h"
#include "fakedav.h"
#include "../io/iotest.h"
#include "sync/discovery.h"
#include "sync/syncengine.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace carnetix;
using namespace carnetix::test;

namespace {

using Books = QMap<QString, QString>;  // name -> path

// Uses the first certificate in the PEM file, hashed over its DER bytes with
// certificateFingerprint, so the result can be compared with DavError::fingerprint. A file that
// yields no certificate gives an empty string, which a caller has to rule out before comparing.
QString fingerprintOf(const QString &pem)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(pem);
    return certificates.isEmpty() ? QString() : certificateFingerprint(certificates.front().toDer());
}

} // namespace

// The data-driven tests pair a _data slot that fills the rows with a slot of the same name that
// runs once per row. Tests that talk to a server go through discover() and then check the error
// and the books it hands back.
class TestSyncDiscovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void findsTheAccountsAddressBooks_data();
    void findsTheAccountsAddressBooks();
    void wrongPasswordEndsDiscovery();
    void hopsStayOnTheServer_data();
    void hopsStayOnTheServer();
    void untrustedCertificateRefusedThenTrustedByFingerprint();
    void plainHttpServerAskedForHttps_data();
    void plainHttpServerAskedForHttps();

private:
    // Runs one discovery to its end.
    void discover(DavClient &client, const QString &address, Books *books, DavError *error);

    // Made once in initTestCase and shared by the tests. findsTheAccountsAddressBooks compares the
    // exact set of books, so a test that needs more books or other settings must start a server of
    // its own.
    std::unique_ptr<DavServer> m_radicale, m_xandikos;
    // Holds the certificates and keys of the TLS test and is removed together with the test
    // object.
    QTemporaryDir m_dir;
};

void TestSyncDiscovery::initTestCase()
{
    // Both objects exist even when a server is not installed, so tests can ask program() without a
    // null check and skip themselves when it is empty.
    m_radicale = std::make_unique<DavServer>(DavServer::Radicale);
    m_xandikos = std::make_unique<DavServer>(DavServer::Xandikos);
    for (DavServer *s : {m_radicale.get(), m_xandikos.get()})
        if (!s->program().isEmpty()) {
            s->start();
            s->newAddressBook(QStringLiteral("Acasa"));
            s->newAddressBook(QStringLiteral("Birou"));
        }
}

// A failed check in here returns from this helper only, not from the calling test. After a timeout
// the test goes on with *books and *error as they were before the call, though the failure is
// recorded.
void TestSyncDiscovery::discover(DavClient &client, const QString &address, Books *books, DavError *error)
{
    Discovery discovery(&client);
    // Connected before start(), so that a finish signalled from within start() is counted too.
    QSignalSpy finished(&discovery, &Discovery::finished);
    discovery.start(address);
    // Runs the event loop while waiting. The Discovery object is local, so its results are copied
    // out before the function returns.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QVERIFY(!discovery.isRunning());
    *error = discovery.error();
    books->clear();
    // The map sorts by name, so the order in which the server lists its books does not matter.
    // Only the path is kept: a book on another host with the same path would look the same here.
    for (const AddressBookInfo &b : discovery.addressBooks())
        books->insert(b.name, b.url.path());
}

void TestSyncDiscovery::findsTheAccountsAddressBooks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");  // what the user types after the host
    QTest::addColumn<Books>("books");
    const Books radicale{{"Acasa", "/ana/Acasa/"}, {"Birou", "/ana/Birou/"}};
    // initTestCase makes only Acasa and Birou; on this server a third book, addressbook, is
    // expected beside them.
    const Books xandikos{{"Acasa", "/user/contacts/Acasa/"},
                         {"Birou", "/user/contacts/Birou/"},
                         {"addressbook", "/user/contacts/addressbook/"}};
    QTest::newRow("radicale: the server only") << int(DavServer::Radicale) << "" << radicale;
    QTest::newRow("radicale: its root") << int(DavServer::Radicale) << "/" << radicale;
    QTest::newRow("radicale: the user's URL") << int(DavServer::Radicale) << "/ana/" << radicale;
    // The address of a single book gives that book alone, without its neighbour Acasa.
    QTest::newRow("radicale: one address book") << int(DavServer::Radicale) << "/ana/Birou/"
                                                << Books{{"Birou", "/ana/Birou/"}};
    // The whole list is still expected: a path that leads nowhere must not end the discovery.
    QTest::newRow("radicale: a path that is nothing") << int(DavServer::Radicale) << "/nimic/acolo" << radicale;
    QTest::newRow("xandikos: the server only") << int(DavServer::Xandikos) << "" << xandikos;
    QTest::newRow("xandikos: the principal") << int(DavServer::Xandikos) << "/user/" << xandikos;
    QTest::newRow("xandikos: the home set") << int(DavServer::Xandikos) << "/user/contacts/" << xandikos;
    // Typed without the final slash, yet expected with it in the path found.
    QTest::newRow("xandikos: one address book") << int(DavServer::Xandikos) << "/user/contacts/Acasa"
                                                << Books{{"Acasa", "/user/contacts/Acasa/"}};
}

void TestSyncDiscovery::findsTheAccountsAddressBooks()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(Books, books);
    DavServer *server = kind == DavServer::Radicale ? m_radicale.get() : m_xandikos.get();
    if (server->program().isEmpty())
        QSKIP("the server is not installed (scripts/deps installs it)");
    DavClient client;
    client.setCredentials(QString::fromLatin1(DavServer::User), QString::fromLatin1(DavServer::Password));
    QString address = server->base().toString();
    // Drops the final slash of the base, because the paths in the rows bring their own:
    // "host:port/" and "/ana/" become "host:port/ana/", and the empty path leaves "host:port".
    address.chop(1);
    Books found;
    DavError error;
    discover(client, address + path, &found, &error);
    QVERIFY2(!error, qPrintable(error.debugText()));
    QCOMPARE(found, books);
}

// A principal or a home set that the server places on another server or
// port gets no request (the password would go along), and a book there is
// not offered: only the books of the server the user named.
void TestSyncDiscovery::hopsStayOnTheServer_data()
{
    QTest::addColumn<QString>("principal");  // %1: this server's port
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("offered");
    // Same port, other host. The home column is empty because the principal should never be asked
    // for it.
    QTest::newRow("principal elsewhere") << "http://127.0.0.2:%1/p/" << "" << QStringList();
    // Same host, but https on its default port, so it is still a different server.
    QTest::newRow("home set elsewhere") << "/p/" << "https://127.0.0.1/home/" << QStringList();
    QTest::newRow("a book elsewhere") << "/p/" << "/home/" << QStringList{"/home/own/"};
}

void TestSyncDiscovery::hopsStayOnTheServer()
{
    QFETCH(QString, principal);
    QFETCH(QString, home);
    QFETCH(QStringList, offered);
    // Wraps properties in one multistatus response with status 200. Both arguments go in
    // unescaped, so they must already be valid XML.
    const auto response = [](const QByteArray &href, const QByteArray &props) {
        return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
               + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    };
    const QByteArray book = "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>";
    // The handler captures this by reference: the port is known only once the fake server exists,
    // and is filled in below before the first request.
    quint16 port = 0;
    FakeDav fake([&](const QByteArray &, const QByteArray &path, const QByteArray &) {
        QByteArray body = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
        // The answers form a chain: "/" names the principal, "/p/" names the home set, "/home/"
        // lists the books. Any other path is answered like "/".
        if (path == "/p/") {
            body += response(path, home.isEmpty() ? QByteArray()
                                                  : "<c:addressbook-home-set><d:href>" + home.toUtf8()
                                                        + "</d:href></c:addressbook-home-set>");
        } else if (path == "/home/") {
            body += response("/home/own/", book)
                    + response("http://127.0.0.2:" + QByteArray::number(port) + "/home/stolen/", book);
        } else {
            body += response(path, "<d:current-user-principal><d:href>"
                                       + QString(principal).replace(QStringLiteral("%1"), QString::number(port)).toUtf8()
                                       + "</d:href></d:current-user-principal>");
        }
        return FakeAnswer{207, body + "</d:multistatus>", {{"Content-Type", "application/xml"}}};
    });
    port = quint16(fake.url(QStringLiteral("/")).port());
    DavClient client;
    // Well below the 30 seconds discover() waits, so a request that gets no answer ends as an
    // error and not as a timeout of the test.
    client.setTimeout(5000);
    Books books;
    DavError error;
    discover(client, fake.url(QStringLiteral("/")).toString(), &books, &error);
    QCOMPARE(books.values(), offered);
    // Not even this server may be asked for the path of the foreign book.
    for (const QByteArray &request : fake.requests())
        QVERIFY2(!request.contains("stolen"), request.constData());
    // The foreign address must count as nothing found; an attempt to connect to it could end in
    // another kind of error.
    if (offered.isEmpty())
        QCOMPARE(error.kind, DavError::NoAddressBook);
}

void TestSyncDiscovery::wrongPasswordEndsDiscovery()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    DavClient client;
    // The user is the one the other tests log in with, so only the password can be the cause of
    // the refusal.
    client.setCredentials(QString::fromLatin1(DavServer::User), QStringLiteral("gresita"));
    Books found;
    DavError error;
    discover(client, m_radicale->base().toString(), &found, &error);
    QCOMPARE(error.kind, DavError::WrongPassword);
    QVERIFY(found.isEmpty());
}

// Typed as a host only, the address means https. The test's certificate
// is refused with the reason until its fingerprint is trusted; another
// certificate on the same server is refused again.
void TestSyncDiscovery::untrustedCertificateRefusedThenTrustedByFingerprint()
{
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    const QString certA = m_dir.filePath("a.pem"), keyA = m_dir.filePath("a.key");
    const QString certB = m_dir.filePath("b.pem"), keyB = m_dir.filePath("b.key");
    QVERIFY(makeCertificate(certA, keyA));
    QVERIFY(makeCertificate(certB, keyB));
    const QString fingerprintA = fingerprintOf(certA), fingerprintB = fingerprintOf(certB);
    // The last part tells the two certificates apart by their fingerprints, so they have to
    // differ.
    QVERIFY(!fingerprintA.isEmpty() && fingerprintA != fingerprintB);

    // A server of its own, because the shared one must stay on plain http for
    // plainHttpServerAskedForHttps.
    DavServer server(DavServer::Radicale);
    server.setTls(certA, keyA);
    server.start();
    QCOMPARE(server.base().scheme(), QStringLiteral("https"));
    server.newAddressBook(QStringLiteral("Acasa"));
    const QString hostOnly = QStringLiteral("127.0.0.1:%1").arg(server.port());

    DavClient client;
    client.setCredentials(QString::fromLatin1(DavServer::User), QString::fromLatin1(DavServer::Password));
    Books found;
    DavError error;
    discover(client, hostOnly, &found, &error);
    QCOMPARE(error.kind, DavError::Certificate);
    QVERIFY(!error.sslErrors.isEmpty());
    for (const QString &reason : std::as_const(error.sslErrors))
        QVERIFY2(error.detail.contains(reason), qPrintable(error.debugText()));
    // The refusal carries the fingerprint of the certificate presented, in the form
    // setTrustedCertificate takes below.
    QCOMPARE(error.fingerprint, fingerprintA);
    QVERIFY(found.isEmpty());

    client.setTrustedCertificate(fingerprintA);
    discover(client, hostOnly, &found, &error);
    QVERIFY2(!error, qPrintable(error.debugText()));
    QCOMPARE(found, (Books{{"Acasa", "/ana/Acasa/"}}));
    // A sync over the trusted connection.
    SyncEngine engine(&client);
    QSignalSpy synced(&engine, &SyncEngine::finished);
    // The book has just been made and there is one local entry, so exactly one is sent. resolved()
    // keeps the scheme, host and port of the base and replaces its path.
    engine.start(server.base().resolved(QUrl("/ana/Acasa/")), {entryOf({"Ana", "021"})}, {});
    QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 1, 30000);
    QVERIFY2(!engine.outcome().error, qPrintable(engine.outcome().error.debugText()));
    QCOMPARE(engine.outcome().sent, 1);

    // hostOnly is used again below, so this relies on the server coming back on the same port.
    server.stop();
    server.setTls(certB, keyB);
    server.restart();
    // The client still trusts only the first certificate. discover() clears the book found
    // earlier, so the empty map belongs to this run.
    discover(client, hostOnly, &found, &error);
    QCOMPARE(error.kind, DavError::Certificate);
    QCOMPARE(error.fingerprint, fingerprintB);
    QVERIFY(found.isEmpty());
}

// A server without encryption, its address typed without http://: the
// message names the address it tried over https, and discovery ends there.
void TestSyncDiscovery::plainHttpServerAskedForHttps_data()
{
    QTest::addColumn<QString>("scheme");  // typed before the host
    QTest::newRow("host and port") << "";
    QTest::newRow("https written") << "https://";
}

void TestSyncDiscovery::plainHttpServerAskedForHttps()
{
    QFETCH(QString, scheme);
    if (m_radicale->program().isEmpty())
        QSKIP("radicale is not installed (scripts/deps installs it)");
    // Has no path or final slash, since the error's detail is compared with it letter by letter.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_radicale->port());
    DavClient client;
    client.setTimeout(5000);
    client.setCredentials(QString::fromLatin1(DavServer::User), QString::fromLatin1(DavServer::Password));
    Books found;
    DavError error;
    discover(client, scheme + server, &found, &error);
    QCOMPARE(error.kind, DavError::NoTls);
    QCOMPARE(error.detail, QStringLiteral("https://") + server);
    QVERIFY(found.isEmpty());
    // One request is the failed https attempt. Falling back to plain http would make it two and
    // send the password unencrypted.
    QCOMPARE(client.requestCount(), 1);
}

// Runs without a display, but with the event loop that the waiting checks need.
QTEST_GUILESS_MAIN(TestSyncDiscovery)
#include "tst_syncdiscovery.moc"
