// How long a sync holds the event loop when the server's answers are as
// large as the client takes: a listing of many cards, or a multiget of
// large cards. A server on a thread of its own answers; a 0 ms timer on the
// event loop notes each turn, and the longest gap between two turns is
// what a window would have been frozen for: first while the client alone
// reads and parses the largest answer on the event loop's thread, then
// during a whole sync run as the window runs it (SyncRunner: the engine and
// its client on a thread of their own).
//
// Usage: carnetix_bench_syncanswer [listing|cards] [count] [card bytes]
//   listing  a listing of count cards (default 90000); their fetches find
//            nothing
//   cards    count cards (default 100) of card bytes each (default 160000),
//            all fetched in one multiget

#include "sync/syncrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace carnetix;

namespace {

const QByteArray Open = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";

QByteArray answer(const QByteArray &body)
{
    return "HTTP/1.1 207 X\r\nContent-Type: application/xml\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

QByteArray href(int i)
{
    return "/b/" + QByteArray::number(i) + ".vcf";
}

// Answers a listing with `listing` and every multiget with `cards`.
class Server : public QTcpServer {
public:
    Server(QByteArray listing, QByteArray cards) : m_listing(answer(listing)), m_cards(answer(cards)) {}

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const qsizetype at = buffer->toLower().indexOf("content-length:");
                const qsizetype length = at < 0 || at > end ? 0 : buffer->mid(at + 15, buffer->indexOf('\r', at) - at - 15).trimmed().toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                const bool multiget = buffer->mid(end + 4, length).contains("addressbook-multiget");
                buffer->remove(0, end + 4 + length);
                socket->write(multiget ? m_cards : m_listing);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QByteArray m_listing, m_cards;
};

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool cards = args.value(1) == QLatin1String("cards");
    const int count = args.value(2).toInt() > 0 ? args.value(2).toInt() : cards ? 100 : 90000;
    const int cardBytes = args.value(3).toInt() > 0 ? args.value(3).toInt() : 160000;

    QByteArray listing = Open, fetched = Open;
    for (int i = 0; i < count; ++i)
        listing += "<d:response><d:href>" + href(i) + "</d:href><d:propstat><d:prop><d:getetag>\"e" + QByteArray::number(i)
            + "\"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    if (cards)
        for (int i = 0; i < count; ++i)
            fetched += "<d:response><d:href>" + href(i) + "</d:href><d:propstat><d:prop><d:getetag>\"e\"</d:getetag>"
                "<c:address-data>BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + QByteArray::number(i) + "\r\nFN:Persoana "
                + QByteArray::number(i) + "\r\nNOTE:" + QByteArray(cardBytes, 'n') + "\r\nEND:VCARD\r\n</c:address-data>"
                "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    listing += "</d:multistatus>";
    fetched += "</d:multistatus>";

    QThread serving;
    Server server(listing, fetched);
    server.moveToThread(&serving);
    serving.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(&server, [&] {
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
    }, Qt::BlockingQueuedConnection);

    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    auto measure = [&](const std::function<void(std::function<void()>)> &run) {
        QEventLoop wait;
        longest = last = 0;
        clock.start();
        tick.start();
        run([&] { wait.quit(); });
        wait.exec();
        tick.stop();
        return std::pair(double(clock.nsecsElapsed()) / 1e6, double(longest) / 1e6);
    };

    const QUrl book(QStringLiteral("http://127.0.0.1:%1/b/").arg(port));
    DavClient client;
    DavError alone;
    const auto [aloneMs, aloneGap] = measure([&](std::function<void()> done) {
        const QByteArray body = cards ? dav::multigetBody({QString::fromLatin1(href(0))}) : dav::etagsBody();
        client.report(book, 1, body, [&, done](const DavReply &reply) {
            alone = reply.error;
            done();
        });
    });
    SyncRunner runner;
    SyncOutcome out;
    const auto [syncMs, syncGap] = measure([&](std::function<void()> done) {
        QObject::connect(&runner, &SyncRunner::finished, &app, [&, done] {
            out = runner.takeResult().outcome;
            done();
        });
        SyncRequest request;
        request.addressBook = book;
        request.state = SyncState{book.toString(), {}, {}};
        runner.start(std::move(request), {});
    });
    QMetaObject::invokeMethod(&server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serving.quit();
    serving.wait();

    std::printf("%s: listing %.1f MiB (%d cards), multiget answer %.1f MiB\n", cards ? "cards" : "listing",
                double(listing.size()) / 1048576.0, count, double(fetched.size()) / 1048576.0);
    std::printf("the client alone, one answer: %.0f ms, longest gap between event-loop turns %.1f ms, error: %s\n",
                aloneMs, aloneGap, alone ? qPrintable(alone.debugText()) : "none");
    std::printf("a whole sync: %.0f ms, %d requests, %d received, longest gap %.1f ms, error: %s\n", syncMs,
                runner.requestCount(), out.received, syncGap, out.error ? qPrintable(out.error.debugText()) : "none");
    std::printf("peak memory of the process: %ld MiB\n", peakKiB() / 1024);
    return alone || out.error ? 1 : 0;
}
