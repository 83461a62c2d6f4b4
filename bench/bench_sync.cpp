// Times two-way sync of 10 000 contacts with a Radicale started here on
// 127.0.0.1: the first sync, which sends every card, and one with nothing
// changed. The figures are wall time: the server's work is most of it.
// Usage: carnetix_bench_sync [contacts]

#include "sync/syncengine.h"
#include "benchdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>

using namespace carnetix;
using namespace carnetix::bench;

namespace {

constexpr char User[] = "bench";
constexpr char Password[] = "bench";

// Radicale on a free port, in the folder; false when it does not answer.
bool startRadicale(QProcess &process, const QTemporaryDir &dir, quint16 *port)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    *port = probe.serverPort();
    probe.close();
    QFile users(dir.filePath("users"));
    QFile config(dir.filePath("config"));
    if (!users.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return false;
    users.write(QByteArray(User) + ':' + Password + '\n');
    config.write("[server]\nhosts = 127.0.0.1:" + QByteArray::number(*port)
                 + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + dir.filePath("users").toUtf8()
                 + "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + dir.filePath("data").toUtf8()
                 + "\n[logging]\nlevel = warning\n");
    users.close();
    config.close();
    process.start(QStandardPaths::findExecutable(QStringLiteral("radicale")), {"--config", dir.filePath("config")});
    if (!process.waitForStarted())
        return false;
    for (int i = 0; i < 300; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, *port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}

int makeAddressBook(const QUrl &url)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Basic " + (QByteArray(User) + ':' + Password).toBase64());
    QNetworkReply *reply = network.sendCustomRequest(
        request, "MKCOL",
        "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><set><prop>"
        "<resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>");
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

struct Run {
    double ms = 0;
    int requests = 0;
    SyncOutcome outcome;
};

Run syncOnce(DavClient &client, const QUrl &book, const std::vector<TPhoneEntry> &entries, const SyncState &state)
{
    SyncEngine engine(&client);
    QEventLoop wait;
    QObject::connect(&engine, &SyncEngine::finished, &wait, &QEventLoop::quit);
    const int before = client.requestCount();
    QElapsedTimer clock;
    clock.start();
    engine.start(book, entries, state);
    wait.exec();
    return Run{double(clock.nsecsElapsed()) / 1e6, client.requestCount() - before, engine.outcome()};
}

void print(const char *what, const Run &run, double goalMs)
{
    std::printf("%-28s %10.0f ms %8d requests   goal < %6.0f ms  %s\n", what, run.ms, run.requests, goalMs,
                run.ms < goalMs ? "meets" : "MISSES");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QProcess radicale;
    quint16 port = 0;
    if (!startRadicale(radicale, dir, &port)) {
        std::fprintf(stderr, "radicale did not start (scripts/deps installs it)\n");
        return 1;
    }
    const QUrl book(QStringLiteral("http://127.0.0.1:%1/%2/carte/").arg(port).arg(QLatin1String(User)));
    if (makeAddressBook(book) != 201) {
        std::fprintf(stderr, "no address book on the server\n");
        return 1;
    }
    DavClient client;
    client.setCredentials(QString::fromLatin1(User), QString::fromLatin1(Password));
    const std::vector<TPhoneEntry> entries = makeEntries(count);

    std::printf("%d contacts, Radicale on 127.0.0.1 (%s)\n", count, commandLine(argc, argv).c_str());
    const Run first = syncOnce(client, book, entries, {});
    if (first.outcome.error) {
        std::fprintf(stderr, "first sync: %s\n", qPrintable(first.outcome.error.message));
        return 1;
    }
    print("first sync (all sent)", first, 10000);
    const Run again = syncOnce(client, book, first.outcome.entries, first.outcome.state);
    print("listing every ETag", again, 500);
    const Run nothing = syncOnce(client, book, again.outcome.entries, again.outcome.state);
    if (nothing.outcome.error || nothing.outcome.sent + nothing.outcome.received + nothing.outcome.deleted != 0) {
        std::fprintf(stderr, "the sync with nothing changed changed something\n");
        return 1;
    }
    print("nothing changed", nothing, 500);
    radicale.kill();
    radicale.waitForFinished();
    return 0;
}
