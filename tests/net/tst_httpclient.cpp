// The HTTP/1.0 client against a scripted loopback server, and the reply
// parser on its own.
#include "net/httpclient.h"
#include "testserver.h"
#include "../common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;
using S = TestServer;

namespace {
// Reads a file as it is at this moment. The packet handler in fileMode uses it to look at the
// target while the download is still running.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

// The first cases feed HttpReplyParser directly, and the others run HttpClient against a
// TestServer in the same thread. The request calls return only when the request is over, yet the
// server, the timers and the signal handlers run meanwhile, because the client keeps the event
// loop going as it waits. Handlers can therefore steer a request that is still on the call stack.
// Qt Test runs the slots in the order of their declaration, which matters for the last one.
class TestHttpClient : public QObject {
    Q_OBJECT

    // Runs a text request and returns the error kind, or -1 on success.
    static int kindOf(const std::function<void()> &request, QString *message = nullptr)
    {
        // Only HttpError is turned into a number. Any other exception, such as FileCreateError
        // when it is not an HttpError, passes through to the caller.
        try {
            request();
        } catch (const HttpError &e) {
            if (message)
                *message = e.message();
            return e.kind();
        }
        // On success the message is left as it was, so a caller that reuses one string may still
        // see the text of an earlier failure.
        return -1;
    }

private slots:
    // ---- the parser, no sockets ----

    void contentLength_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("total");
        QTest::newRow("plain") << QByteArray("800") << qint64(800);
        QTest::newRow("blanks") << QByteArray(" \t12 ") << qint64(12);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        // A sign of either kind makes the value invalid, and an invalid length counts as 0, the
        // same total as a reply without a length.
        QTest::newRow("negative") << QByteArray("-5") << qint64(0);
        QTest::newRow("plus") << QByteArray("+5") << qint64(0);
        QTest::newRow("letters") << QByteArray("abc") << qint64(0);
        QTest::newRow("trailing junk") << QByteArray("12x") << qint64(0);
        QTest::newRow("empty") << QByteArray("") << qint64(0);
        // This number has 20 digits, while the largest qint64, 9223372036854775807, has 19. The
        // result must be 0, not a wrapped value.
        QTest::newRow("overflow") << QByteArray("99999999999999999999") << qint64(0);
        // Beyond the 32-bit limit of 4294967295, so a length kept in an int would not survive.
        QTest::newRow("large") << QByteArray("5000000000") << qint64(5000000000);
    }
    void contentLength()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, total);
        QCOMPARE(HttpReplyParser::parseContentLength(value), total);
        HttpReplyParser parser;
        // The header name is in lower case and has no blank after the colon; both must be
        // accepted. The body comes through whole whatever the total says, even when it is 0.
        const QByteArray body = parser.feed("HTTP/1.1 200 OK\r\ncontent-length:" + value + "\r\n\r\nxyz");
        QVERIFY(parser.headerDone());
        QCOMPARE(parser.total(), total);
        QCOMPARE(body, QByteArray("xyz"));
    }

    // However the reply is cut into pieces, the same header and body come out.
    void pieces_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("crlf") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nX: y\r\n\r\nab\r\nc")
                              << 200 << qint64(5) << QByteArray("ab\r\nc");
        QTest::newRow("lf only") << QByteArray("HTTP/1.0 404 Not Found\nContent-Length: 2\n\n<h")
                                 << 404 << qint64(2) << QByteArray("<h");
        // Only the first empty line ends the header. The line ends after it belong to the body and
        // must not be swallowed.
        QTest::newRow("no length") << QByteArray("HTTP/1.1 500 Oops\r\n\r\n\r\n\r\nbody")
                                   << 500 << qint64(0) << QByteArray("\r\n\r\nbody");
        // An unreadable status gives -1 and no error, and the body is still delivered.
        QTest::newRow("bad status") << QByteArray("HTTP/1.0 2x0\r\n\r\nb") << -1 << qint64(0)
                                    << QByteArray("b");
        QTest::newRow("empty body") << QByteArray("HTTP/1.0 204 No\r\n\r\n") << 204 << qint64(0)
                                    << QByteArray();
    }
    void pieces()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(qint64, total);
        QFETCH(QByteArray, body);
        // Size 1 separates every CR from its LF and size 1000 passes each reply in a single call.
        // The sizes between put the cuts at varying places.
        for (int size : {1, 2, 3, 7, 1000}) {
            HttpReplyParser parser;
            QByteArray got;
            // The last piece may be shorter than size, and sliced() must not reach past the end of
            // the reply.
            for (qsizetype i = 0; i < reply.size(); i += size)
                got += parser.feed(QByteArrayView(reply).sliced(i, std::min<qsizetype>(size, reply.size() - i)));
            QVERIFY(parser.headerDone());
            QCOMPARE(parser.status(), status);
            QCOMPARE(parser.total(), total);
            QCOMPARE(got, body);
            // The count covers body bytes only, not the header.
            QCOMPARE(parser.received(), body.size());
        }
    }

    void badReplies()
    {
        HttpReplyParser garbage;
        QVERIFY_THROWS_EXCEPTION(HttpError, garbage.feed("\x01\x02garbage"));
        HttpReplyParser partial;
        // "HT" can still become "HTTP", so the parser waits for more. The "X" that follows rules
        // this out, and the error comes at once without waiting for a full line.
        QVERIFY(partial.feed("HT").isEmpty());
        QVERIFY_THROWS_EXCEPTION(HttpError, partial.feed("X"));
        // An endless header fails once it passes the limit, not before.
        HttpReplyParser endless;
        endless.feed("HTTP/1.0 200 OK\r\nX: ");
        const QByteArray chunk(1024, 'a');
        qsizetype fed = 0;
        try {
            // The bound of 1 MiB ends the loop if the parser never refuses, so that a missing
            // limit fails the test instead of filling memory.
            while (fed < 1024 * 1024) {
                endless.feed(chunk);
                // Counted only after feed() has accepted the chunk, so fed excludes the chunk that
                // caused the error.
                fed += chunk.size();
            }
            QFAIL("no limit");
        } catch (const HttpError &e) {
            QCOMPARE(e.kind(), HttpError::TooLarge);
        }
        // The header already holds 20 bytes before the first chunk. The refused chunk of 1024 took
        // it past the limit, so fed is more than MaxHeaderSize - 1044, which lies within the
        // allowance of 2048. The upper bound holds because everything accepted fitted within the
        // limit.
        QVERIFY(fed >= HttpReplyParser::MaxHeaderSize - 2048);
        QVERIFY(fed <= HttpReplyParser::MaxHeaderSize);
    }

    // A header of exactly the limit is accepted and one byte more is refused,
    // wherever the reply is cut; a cut just after the CR of the empty line
    // once refused the header at the limit.
    void headerLimit_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("extra");  // header bytes beyond the limit
        QTest::newRow("crlf at the limit") << QByteArray("\r\n") << 0;
        QTest::newRow("crlf one over") << QByteArray("\r\n") << 1;
        QTest::newRow("lf at the limit") << QByteArray("\n") << 0;
        QTest::newRow("lf one over") << QByteArray("\n") << 1;
    }
    void headerLimit()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, extra);
        const QByteArray status = "HTTP/1.0 200 OK" + lineEnd;
        // The filler makes up what the status line, the 3 bytes of "X: " and the line end leave of
        // the limit. With CR LF that is 17 + 3 + 2 = 22 bytes, so its length is MaxHeaderSize +
        // extra - 22.
        const QByteArray filler(HttpReplyParser::MaxHeaderSize + extra - status.size() - 3 - lineEnd.size(), 'a');
        const QByteArray header = status + "X: " + filler + lineEnd;
        QCOMPARE(header.size(), HttpReplyParser::MaxHeaderSize + extra);
        // The empty line that closes the header is added after the size check and does not count
        // towards the limit.
        const QByteArray reply = header + lineEnd + "body";
        // The cuts run from one byte before the end of the last header line to 3 bytes after it.
        // With CR LF they fall between that line's CR and LF, just before the empty line, inside
        // it, just after it, and one byte into the body.
        for (qsizetype cut = header.size() - 1; cut <= header.size() + 3; ++cut) {
            HttpReplyParser parser;
            QByteArray got;
            try {
                got += parser.feed(QByteArrayView(reply).first(cut));
                got += parser.feed(QByteArrayView(reply).sliced(cut));
                // Getting here with one byte too many means that the parser accepted the header,
                // which is the failure. The catch below checks the opposite: an error is right
                // only when extra is above 0.
                QVERIFY2(extra == 0, qPrintable(QStringLiteral("accepted, cut at %1").arg(cut)));
                QCOMPARE(got, QByteArray("body"));
                QCOMPARE(parser.status(), 200);
            } catch (const HttpError &e) {
                QVERIFY2(extra > 0, qPrintable(QStringLiteral("refused, cut at %1").arg(cut)));
                QCOMPARE(e.kind(), HttpError::TooLarge);
            }
        }
    }

    // ---- the client ----

    void normal()
    {
        TestServer server;
        // The body is 11 bytes long: "line0" and "13" make 7, and the two line ends add 4. The
        // packet signal and the counters below must show this number.
        server.script = {S::send(S::reply("line0\r\n13\r\n")), S::close()};
        HttpClient http;
        QSignalSpy packets(&http, &HttpClient::packet);
        QSignalSpy connected(&http, &HttpClient::connected);
        QSignalSpy resolved(&http, &HttpClient::hostResolved);
        QCOMPARE(http.get(server.url(QStringLiteral("/update.txt"))), QByteArray("line0\r\n13\r\n"));
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        QVERIFY2(request.startsWith("GET /update.txt HTTP/1.0\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nHost: " + server.hostPort().toLatin1() + "\r\n"), request.constData());
        QCOMPARE(connected.size(), 1);
        QCOMPARE(resolved.size(), 0);  // an address needs no lookup
        // How many packets arrive depends on how the network cuts the reply, so only the last one
        // is compared.
        QVERIFY(!packets.isEmpty());
        QCOMPARE(packets.last().at(0).toLongLong(), 11);
        QCOMPARE(packets.last().at(1).toLongLong(), 11);
        QCOMPARE(http.total(), 11);
        QCOMPARE(http.received(), 11);
        QVERIFY(!http.busy());
    }

    void hostNameResolved()
    {
        TestServer server;
        server.script = {S::send(S::reply("x")), S::close()};
        HttpClient http;
        QSignalSpy resolved(&http, &HttpClient::hostResolved);
        QSignalSpy connected(&http, &HttpClient::connected);
        QStringList order;
        // Both handlers append to one list, so the list shows which signal came first.
        connect(&http, &HttpClient::hostResolved, [&] { order << "resolved"; });
        connect(&http, &HttpClient::connected, [&] { order << "connected"; });
        QCOMPARE(http.get(QStringLiteral("http://localhost:%1/a").arg(server.port())), QByteArray("x"));
        QCOMPARE(order, QStringList({"resolved", "connected"}));
        QVERIFY(server.requests.first().contains(
            "\r\nHost: localhost:" + QByteArray::number(server.port()) + "\r\n"));
    }

    // The Host header names the host as the URL gives it: an IPv6 address in
    // brackets, the port only when it is not 80; the query goes along.
    void requestLine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("port80");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<QByteArray>("hostHeader");
        // The server gets a free port from the system, unknown when the rows are made, so %1
        // stands in for it until the comparison.
        QTest::newRow("IPv6 literal") << "::1" << false << "/u.txt" << QByteArray("GET /u.txt HTTP/1.0")
                                      << QByteArray("[::1]:%1");
        // The escape %20 and the '&' must reach the server as written. Decoding the blank would
        // break the request line into too many parts.
        QTest::newRow("query string") << "127.0.0.1" << false << "/update.txt?v=13&x=a%20b"
                                      << QByteArray("GET /update.txt?v=13&x=a%20b HTTP/1.0")
                                      << QByteArray("127.0.0.1:%1");
        // With nothing after the port, the request must ask for "/", since a request line cannot
        // have an empty path.
        QTest::newRow("no path") << "127.0.0.1" << false << "" << QByteArray("GET / HTTP/1.0")
                                 << QByteArray("127.0.0.1:%1");
        // A loopback address of its own, so that no other test holds its port 80.
        const QString own = QStringLiteral("127.0.80.%1").arg(1 + QCoreApplication::applicationPid() % 250);
        // The last part of the address is 1 + process id modulo 250, so it lies between 1 and 250.
        // Process 1234 gives 234 + 1, that is 127.0.80.235.
        QTest::newRow("port 80 left out") << own << true << "/u.txt" << QByteArray("GET /u.txt HTTP/1.0")
                                          << own.toLatin1();
    }
    void requestLine()
    {
        QFETCH(QString, address);
        QFETCH(bool, port80);
        QFETCH(QString, path);
        QFETCH(QByteArray, requestLine);
        QFETCH(QByteArray, hostHeader);
        TestServer server{QHostAddress(address), quint16(port80 ? 80 : 0)};
        // Port 80 may need special rights and the machine may have no IPv6, so a server that
        // cannot listen skips the row and does not fail it.
        if (!server.listening())
            QSKIP(qPrintable(QStringLiteral("cannot listen on %1").arg(address)));
        server.script = {S::send(S::reply("ok")), S::close()};
        HttpClient http;
        // server.url() would write ":80" into the address. The URL is put together by hand because
        // the row is about one without a port.
        const QString url = port80 ? QStringLiteral("http://") + address + path : server.url(path);
        QCOMPARE(http.get(url), QByteArray("ok"));
        // Splitting at LF leaves the CR on each line, which is why the expected lines end in '\r'.
        // If no request arrived, value(0) gives an empty array and the comparisons fail without an
        // index error.
        const QList<QByteArray> lines = server.requests.value(0).split('\n');
        QCOMPARE(lines.value(0), requestLine + '\r');
        QCOMPARE(lines.value(1), "Host: " + QByteArray(hostHeader).replace("%1", QByteArray::number(server.port())) + '\r');
    }

    // Bytes past the Content-Length are kept and counted, as the gauge
    // expects progress beyond its range.
    void bodyLongerThanItsLength()
    {
        TestServer server;
        server.script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nabcdefgh"), S::close()};
        HttpClient http;
        QCOMPARE(http.get(server.url()), QByteArray("abcdefgh"));
        // The total stays at the 5 bytes the server announced, while the received count goes on to
        // 8.
        QCOMPARE(http.total(), 5);
        QCOMPARE(http.received(), 8);
    }

    // Deleting the client from its own progress handler ends the request
    // as an abort; nothing touches the client afterwards.
    void destroyedInItsProgressHandler()
    {
        TestServer server;
        // Only 3 of the 10 bytes are sent and the connection is then held open, so nothing on the
        // server's side can end the request.
        server.script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"), S::hold()};
        auto *http = new HttpClient;
        QPointer<HttpClient> alive(http);
        int packets = 0;
        connect(http, &HttpClient::packet, [&] {
            ++packets;
            // The delete happens while get() is still on the call stack, so the client must not
            // use its members once the signal returns. The QPointer turns null here, and a second
            // delete would do nothing.
            delete alive.data();
        });
        QCOMPARE(kindOf([&] { http->get(server.url()); }), int(HttpError::Aborted));
        QVERIFY(alive.isNull());
        QCOMPARE(packets, 1);
    }

    // Pieces arrive one by one, each counted; the timers keep ticking meanwhile.
    void inPieces()
    {
        TestServer server;
        const QByteArray body(800, 'z');
        const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: 800\r\n\r\n";
        // Each hold keeps the next piece back until the handler has seen the one before. Without
        // the holds the pieces could arrive joined and be counted as one.
        server.script = {S::send(head + body.left(300)), S::hold(), S::send(body.mid(300, 300)),
                         S::hold(), S::send(body.mid(600)), S::close()};
        HttpClient http;
        QList<qint64> counts;
        connect(&http, &HttpClient::packet, [&](qint64 total, qint64 received) {
            QCOMPARE(total, 800);
            counts << received;
            // The release comes 20 ms after the packet, which leaves time for the ticker to fire
            // while get() is waiting.
            QTimer::singleShot(20, &server, [&] { server.release(); });
        });
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        QCOMPARE(http.get(server.url()), body);
        // The counts are running sums, not piece sizes: 300, 300 + 300 and 600 + 200.
        QCOMPARE(counts, QList<qint64>({300, 600, 800}));
        QVERIFY(ticks > 0);
    }

    void withoutLength()
    {
        TestServer server;
        // The first piece is a header with neither a length nor a body. Closing the connection is
        // then what marks the end of the body, and it counts as success.
        server.script = {S::send(S::reply("", false)), S::pause(30), S::send("abc"), S::pause(30),
                         S::send("def"), S::close()};
        HttpClient http;
        QSignalSpy packets(&http, &HttpClient::packet);
        QCOMPARE(http.get(server.url()), QByteArray("abcdef"));
        // The total stays 0 to the end when no length is known; only the received count grows.
        QCOMPARE(packets.last().at(0).toLongLong(), 0);
        QCOMPARE(packets.last().at(1).toLongLong(), 6);
    }

    // The status is not examined: an error page is a body like any other.
    void errorPage()
    {
        TestServer server;
        const QByteArray page = "<html><body>404 Not Found</body></html>";
        server.script = {S::send(S::reply(page, true, "404 Not Found")), S::close()};
        HttpClient http;
        QCOMPARE(http.get(server.url()), page);
    }

    void slow()
    {
        TestServer server;
        server.script = {S::send("HTTP/1.0 200 OK\r\n\r\n")};
        // One letter every 40 ms, each in its own send, so the body takes at least 160 ms to
        // arrive.
        for (char c : QByteArray("slow"))
            server.script << S::pause(40) << S::send(QByteArray(1, c));
        server.script << S::close();
        HttpClient http;
        QCOMPARE(http.get(server.url()), QByteArray("slow"));
    }

    void failures_data()
    {
        QTest::addColumn<QList<S::Step>>("script");
        QTest::addColumn<int>("kind");
        // The 'E' is written as \x45 because an E straight after \x7f would be read as another hex
        // digit of the same escape.
        QTest::newRow("garbage") << QList<S::Step>{S::send("\x7f\x45LF garbage\r\n\r\n"), S::close()}
                                 << int(HttpError::NotHttp);
        QTest::newRow("closed at once") << QList<S::Step>{S::close()} << int(HttpError::Broken);
        QTest::newRow("reset at once") << QList<S::Step>{S::reset()} << int(HttpError::Broken);
        QTest::newRow("header cut") << QList<S::Step>{S::send("HTTP/1.0 200 OK\r\nContent-"), S::close()}
                                    << int(HttpError::Broken);
        // The pause lets the first 3 bytes arrive before the reset, so the failure falls within
        // the body.
        QTest::newRow("body cut") << QList<S::Step>{S::send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
                                                    S::pause(30), S::reset()}
                                  << int(HttpError::Broken);
        // An orderly close is also an error when a length was given and only 3 of its 10 bytes
        // have come. Without a length the same close would end the body normally.
        QTest::newRow("length larger") << QList<S::Step>{S::send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
                                                         S::close()}
                                       << int(HttpError::Broken);
        // The connection is held open after the long line, so only the header limit can end the
        // request.
        QTest::newRow("endless header")
            << QList<S::Step>{S::send("HTTP/1.0 200 OK\r\nX: " + QByteArray(70 * 1024, 'h')), S::hold()}
            << int(HttpError::TooLarge);
        // One byte above the largest body that get() accepts, in a reply without a length, so the
        // limit has to act on the bytes received.
        QTest::newRow("text too large")
            << QList<S::Step>{S::send("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(HttpClient::MaxTextBody + 1, 'b')),
                              S::hold()}
            << int(HttpError::TooLarge);
    }
    void failures()
    {
        QFETCH(QList<S::Step>, script);
        QFETCH(int, kind);
        TestServer server;
        server.script = script;
        HttpClient http;
        QString message;
        QCOMPARE(kindOf([&] { http.get(server.url()); }, &message), kind);
        QVERIFY(!message.isEmpty());
        // A failed request must leave the client idle, or it could not be used again.
        QVERIFY(!http.busy());
        if (QTest::currentDataTag() == QLatin1String("text too large"))
            QCOMPARE(message, QStringLiteral("update file too large"));
    }

    void connectionFailures()
    {
        HttpClient http;
        QString message;
        // closedPort() returns the number of a port that was open a moment ago and is closed now,
        // so the connection is refused at once.
        QCOMPARE(kindOf([&] { http.get(QStringLiteral("http://127.0.0.1:%1/x").arg(S::closedPort())); }, &message),
                 int(HttpError::Refused));
        QVERIFY(message.contains(QLatin1String("refused")));
        // The top-level name "invalid" is reserved and never resolves. The same client is used
        // again after the refused connection, which shows that one failure does not affect the
        // next request.
        QCOMPARE(kindOf([&] { http.get(QStringLiteral("http://no-such-host.invalid/update.txt")); }, &message),
                 int(HttpError::HostNotFound));
        QCOMPARE(message, QStringLiteral("Host not found: no-such-host.invalid"));
    }

    void badUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
        QTest::newRow("ftp") << "ftp://example.com/x.zip";
        QTest::newRow("no host") << "http:///x.zip";
        QTest::newRow("not a url") << "carnetix13.zip";
        // Port 0 cannot be connected to, and 99999 in the next row is above the highest port,
        // 65535. Both must be refused as bad URLs and not as failed connections.
        QTest::newRow("port 0") << "http://127.0.0.1:0/x";
        QTest::newRow("bad port") << "http://127.0.0.1:99999/x";
    }
    void badUrls()
    {
        QFETCH(QString, url);
        HttpClient http;
        QCOMPARE(kindOf([&] { http.get(url); }), int(HttpError::BadUrl));
    }

    // A server that never answers: the request waits until it is aborted, and
    // the abort does not reach the next request.
    void abortNeverAnswering()
    {
        // The script stays empty, so the server reads the request, answers nothing and keeps the
        // connection open.
        TestServer server;
        HttpClient http;
        http.Abort();  // nothing runs: no effect
        QSignalSpy connected(&http, &HttpClient::connected);
        // The timer fires once get() below is running its event loop. The wait inside it handles
        // events too, so the request goes on while the handler waits.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(server.requests.size() == 1, 10000);
            // A further 300 ms with no answer shows that the client does not give up on its own
            // within that time.
            QTest::qWait(300);
            QVERIFY(http.busy());
            http.Abort();
            // The second call comes while the first abort may still be under way and must change
            // nothing.
            http.Abort();
        });
        QString message;
        QCOMPARE(kindOf([&] { http.get(server.url()); }, &message), int(HttpError::Aborted));
        QCOMPARE(connected.size(), 1);
        QVERIFY(!http.busy());
        // An abort with no request running must not be remembered, or the next get() would end at
        // once.
        http.Abort();
        server.script = {S::send(S::reply("again")), S::close()};
        QCOMPARE(http.get(server.url()), QByteArray("again"));
    }

    // One request at a time: a second one started from a handler is refused
    // and the first goes on.
    void secondRequestRefused()
    {
        TestServer server;
        server.script = {S::send("HTTP/1.0 200 OK\r\n\r\nfirst"), S::hold(), S::close()};
        HttpClient http;
        // Neither the -1 of success nor an error kind that is expected here, so a handler that
        // never ran shows up in the last comparison.
        int kind = -2;
        connect(&http, &HttpClient::packet, [&] {
            // This call is made from inside the first get(). It must fail straight away without
            // touching the running request, which ends only after the release lets the server
            // close.
            kind = kindOf([&] { http.get(server.url()); });
            server.release();
        });
        QCOMPARE(http.get(server.url()), QByteArray("first"));
        QCOMPARE(kind, int(HttpError::Busy));
    }

    // ---- file mode ----

    void fileMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.zip"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new body, 2000 bytes against 800, so writing over it
        // without shortening it would leave a visible tail.
        old.write(QByteArray(2000, 'o'));
        old.close();

        TestServer server;
        QByteArray body;
        // The values 0 to 799 wrap at 256, so the body contains every byte value, including zero,
        // CR and LF. Any treatment of the data as text would change it.
        for (int i = 0; i < 800; ++i)
            body += char(i);
        // The first hold comes before the empty line that ends the header, the second after 300
        // bytes of the body. The timer below releases the first and the packet handler the second.
        server.script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 800\r\n"), S::hold(),
                         S::send("\r\n" + body.left(300)), S::hold(), S::send(body.mid(300)), S::close()};
        HttpClient http;
        // Each piece is counted as it comes; the target keeps its old
        // contents until the body is complete.
        QList<qint64> received;
        QList<QByteArray> targetSeen;
        connect(&http, &HttpClient::packet, [&] {
            received << http.received();
            targetSeen << readFile(path);
            server.release();
        });
        QTimer::singleShot(0, [&] {
            // Before the header has ended the old file is untouched.
            QTRY_VERIFY_WITH_TIMEOUT(server.held(), 10000);
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QCOMPARE(f.size(), 2000);
            server.release();
        });
        http.getToFile(server.url(), path);
        QCOMPARE(received, (QList<qint64>{300, 800}));
        // Even at the last packet, with all 800 bytes received, the target still shows the old
        // contents. It is replaced only after that handler has returned.
        QCOMPARE(targetSeen, (QList<QByteArray>{QByteArray(2000, 'o'), QByteArray(2000, 'o')}));
        // A single entry means that no temporary file was left behind. Hidden files are listed
        // too, since such a file could have a name starting with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), body);
    }

    // A failure at any point leaves the file as it was and no partial file beside it.
    void fileFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.zip"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        HttpClient http;
        // Opens the file anew on each call, so every check sees what is on disk at that point.
        const auto contents = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };

        QCOMPARE(kindOf([&] { http.getToFile(QStringLiteral("http://127.0.0.1:%1/x").arg(S::closedPort()), path); }),
                 int(HttpError::Refused));
        QCOMPARE(contents(), QByteArray("old contents"));

        TestServer server;
        // The connection breaks off inside the header, before any byte of the body.
        server.script = {S::send("HTTP/1.0 200 OK\r\n"), S::reset()};
        QCOMPARE(kindOf([&] { http.getToFile(server.url(), path); }), int(HttpError::Broken));
        QCOMPARE(contents(), QByteArray("old contents"));

        server.script = {S::send("HTTP/1.0 200 OK\r\n\r\npart"), S::hold()};
        // The connection is kept so that it can be removed after this step. Left in place, it
        // would also abort the requests that follow, including the one that must succeed.
        const auto abortAtFirstPiece = connect(&http, &HttpClient::packet, [&] { http.Abort(); });
        QCOMPARE(kindOf([&] { http.getToFile(server.url(), path); }), int(HttpError::Aborted));
        QCOMPARE(contents(), QByteArray("old contents"));
        disconnect(abortAtFirstPiece);

        // Announces 10 bytes and sends 5, so the part already received must be thrown away.
        server.script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort"), S::close()};
        QCOMPARE(kindOf([&] { http.getToFile(server.url(), path); }), int(HttpError::Broken));
        QCOMPARE(contents(), QByteArray("old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.zip"});

        // Complete: the new body replaces the old file.
        server.script = {S::send(S::reply("new")), S::close()};
        http.getToFile(server.url(), path);
        QCOMPARE(contents(), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.zip"});

        // File mode has no size limit but needs a file it can create.
        server.script = {S::send(S::reply("data")), S::close()};
        // The expected error is a FileCreateError, which is caught here by its own type because
        // kindOf() looks only for HttpError.
        try {
            http.getToFile(server.url(), dir.filePath(QStringLiteral("missing/dir/x.zip")));
            QFAIL("no error");
        } catch (const FileCreateError &e) {
            QVERIFY(e.message().startsWith(QLatin1String("Cannot create file ")));
        }
    }

    // A full disk in the middle of the body: the request fails with the
    // file's name and leaves no file.
    void fileModeDiskFull()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.zip"));
        TestServer server;
        const QByteArray body(4096, 'f');
        // The first 100 bytes come alone, and the packet handler then releases the other 3996, so
        // the body arrives in more than one write.
        server.script = {S::send("HTTP/1.0 200 OK\r\nContent-Length: 4096\r\n\r\n" + body.left(100)), S::hold(),
                         S::send(body.mid(100)), S::close()};
        HttpClient http;
        connect(&http, &HttpClient::packet, [&] { server.release(); });
        QString message;
        int kind = -2;
        {
            // The block ends the life of this object right after the request, so the checks below
            // and the removal of the folder run without it.
            const WritesFail full(1000);
            // Makes sure the simulated failure is really in force; otherwise the download could
            // simply succeed.
            QVERIFY(full.active());
            kind = kindOf([&] { http.getToFile(server.url(), path); }, &message);
        }
        QCOMPARE(kind, int(HttpError::WriteFailed));
        QCOMPARE(message, QStringLiteral("Cannot write file ") + path);
        QVERIFY(!http.busy());
        // No half file: neither at the target nor as a temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The program ending while a request waits gives the request up.
    // Last: the quit stays in force for every later loop of this thread.
    void applicationQuits()
    {
        TestServer server;
        HttpClient http;
        // Waits until the server has the request, so that the quit reaches a client that is
        // already waiting for the answer.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(server.requests.size() == 1, 10000);
            QCoreApplication::exit(0);
        });
        QCOMPARE(kindOf([&] { http.get(server.url()); }), int(HttpError::Aborted));
        QVERIFY(!http.busy());
    }
};

// Runs the cases with a QCoreApplication, which the sockets and timers need, and without a GUI.
// The moc file is included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
