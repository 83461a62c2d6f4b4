// Times two-way sync of a book with a CardDAV server started here on
// 127.0.0.1: the first sync, which sends every card, the next one, which
// lists every ETag once, and one with nothing changed. Each sync's wall time
// is split into what is ours (this process's CPU time: cards, XML, matching,
// HTTP) and the server's (its process's CPU time).
//
// The server is, by choice:
//   memory    an address book in memory, in a process of its own, whose time
//             per request does not grow with the book (the default): what
//             the client costs, at any size
//   xandikos  Debian's Xandikos, its git store on tmpfs
//   radicale  Debian's Radicale, its files on tmpfs (no wait for the disk;
//             its fsync setting cannot be changed from outside)
// Both real servers spend time per card written that grows with the
// collection, so a first sync of 10 000 cards takes them hours.
//
// Usage: carnetix_bench_sync [contacts] [--server memory|xandikos|radicale]

#include "sync/syncengine.h"
#include "benchdata.h"
#include "memorydav.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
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
#include <cstring>
#include <unistd.h>

using namespace carnetix;
using namespace carnetix::bench;

namespace {

constexpr char User[] = "bench";
constexpr char Password[] = "bench";

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool answers(quint16 port)
{
    for (int i = 0; i < 300; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// On tmpfs where there is one: the disk is not what is measured.
QString scratchTemplate()
{
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() && access("/dev/shm", W_OK) == 0 ? shm.filePath(QStringLiteral("carnetix-bench-XXXXXX"))
                                                          : QDir::temp().filePath(QStringLiteral("carnetix-bench-XXXXXX"));
}

// The server's process, and the address book to sync with; an empty URL
// when it did not start.
QUrl startServer(const QString &kind, QProcess &process, const QTemporaryDir &dir)
{
    const quint16 port = freePort();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    if (kind == QLatin1String("memory")) {
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(port)});
        return process.waitForStarted() && answers(port) ? QUrl(base + QLatin1String(MemoryDav::BookPath)) : QUrl();
    }
    if (kind == QLatin1String("xandikos")) {
        process.setStandardErrorFile(QProcess::nullDevice());  // a line for each request
        process.start(QStandardPaths::findExecutable(QStringLiteral("xandikos")),
                      {"--defaults", "-d", dir.filePath("data"), "-l", "127.0.0.1", "-p", QString::number(port)});
        return process.waitForStarted() && answers(port) ? QUrl(base + "/user/contacts/addressbook/") : QUrl();
    }
    if (kind != QLatin1String("radicale"))
        return {};
    QFile users(dir.filePath("users"));
    QFile config(dir.filePath("config"));
    if (!users.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return {};
    users.write(QByteArray(User) + ':' + Password + '\n');
    config.write("[server]\nhosts = 127.0.0.1:" + QByteArray::number(port)
                 + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + dir.filePath("users").toUtf8()
                 + "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + dir.filePath("data").toUtf8()
                 + "\n[logging]\nlevel = warning\n");
    users.close();
    config.close();
    process.start(QStandardPaths::findExecutable(QStringLiteral("radicale")), {"--config", dir.filePath("config")});
    if (!process.waitForStarted() || !answers(port))
        return {};
    const QUrl book(base + "/" + User + "/carte/");
    QNetworkAccessManager network;
    QNetworkRequest request(book);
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
    return status == 201 ? book : QUrl();
}

// CPU milliseconds of another process so far.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Run {
    Timing client;
    double serverCpuMs = 0;
    int requests = 0;
    SyncOutcome outcome;
};

Run syncOnce(DavClient &client, qint64 serverPid, const QUrl &book, const std::vector<TPhoneEntry> &entries,
             const SyncState &state)
{
    SyncEngine engine(&client);
    QEventLoop wait;
    QObject::connect(&engine, &SyncEngine::finished, &wait, &QEventLoop::quit);
    const int before = client.requestCount();
    const double serverBefore = processCpuMs(serverPid);
    const Stopwatch watch;
    engine.start(book, entries, state);
    wait.exec();
    Run run{watch.elapsed(), processCpuMs(serverPid) - serverBefore, client.requestCount() - before, engine.outcome()};
    return run;
}

void printRows(const char *what, const Run &run, double goalMs)
{
    auto row = [goalMs](const std::string &figure, double ms, bool judged) {
        std::printf("%-46s %10.0f ms   %-12s %s\n", figure.c_str(), ms,
                    judged ? ("< " + std::to_string(int(goalMs)) + " ms").c_str() : "",
                    judged ? (ms < goalMs ? "yes" : "NO") : "");
    };
    std::printf("%s (%d requests)\n", what, run.requests);
    row("  wall time", run.client.wallMs, true);
    row("  client CPU (this process: ours)", run.client.cpuMs, true);
    row("  server CPU (its process)", run.serverCpuMs, false);
}

int serve(quint16 port)
{
    MemoryDav server;
    if (!server.listen(port))
        return 1;
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0)
        return serve(quint16(std::atoi(argv[2])));
    int count = 10000;
    QString kind = QStringLiteral("memory");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            kind = QString::fromLocal8Bit(argv[++i]);
        else
            count = std::atoi(argv[i]);
    }
    if (count < 1) {
        std::fprintf(stderr, "usage: carnetix_bench_sync [contacts] [--server memory|xandikos|radicale]\n");
        return 2;
    }
    QTemporaryDir dir(scratchTemplate());
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QUrl book = startServer(kind, server, dir);
    if (book.isEmpty()) {
        std::fprintf(stderr, "the %s server did not start (scripts/deps installs the real ones)\n", qPrintable(kind));
        return 1;
    }
    DavClient client;
    client.setCredentials(QString::fromLatin1(User), QString::fromLatin1(Password));
    const std::vector<TPhoneEntry> entries = makeEntries(count);

    std::printf("%d contacts, %s on 127.0.0.1, data in %s\ncommand: %s\n", count, qPrintable(kind),
                qPrintable(QFileInfo(dir.path()).absolutePath()), commandLine(argc, argv).c_str());
    const Run first = syncOnce(client, server.processId(), book, entries, {});
    if (first.outcome.error || first.outcome.sent != count) {
        std::fprintf(stderr, "first sync: %s (%d sent)\n", qPrintable(first.outcome.error.debugText()), first.outcome.sent);
        return 1;
    }
    printRows("first sync (every card sent)", first, 10000);
    const Run again = syncOnce(client, server.processId(), book, first.outcome.entries, first.outcome.state);
    printRows("the next sync (every ETag listed once)", again, 500);
    const Run nothing = syncOnce(client, server.processId(), book, again.outcome.entries, again.outcome.state);
    if (nothing.outcome.error || nothing.outcome.sent + nothing.outcome.received + nothing.outcome.deleted != 0) {
        std::fprintf(stderr, "the sync with nothing changed changed something\n");
        return 1;
    }
    printRows("nothing changed (sync-collection)", nothing, 500);

    // The program reads the state file before each sync and writes it with
    // the book after one that learned something.
    QTemporaryDir beside;  // on the disk, as the book's folder is
    const QString statePath = beside.filePath(QStringLiteral("zorbel.sync"));
    const Timing saved = timeOnce([&] { saveSyncState(statePath, nothing.outcome.state); });
    SyncState loaded;
    const Timing read = timeOnce([&] { loaded = loadSyncState(statePath); });
    if (loaded != nothing.outcome.state) {
        std::fprintf(stderr, "the state file did not read back\n");
        return 1;
    }
    std::printf("state file, %lld KiB (client CPU / wall)\n", QFileInfo(statePath).size() / 1024);
    std::printf("  %-44s %6.0f / %4.0f ms\n", "saved with the book", saved.cpuMs, saved.wallMs);
    std::printf("  %-44s %6.0f / %4.0f ms   < 500 ms with the sync: %s\n", "read before each sync", read.cpuMs,
                read.wallMs, read.wallMs + nothing.client.wallMs < 500 ? "yes" : "NO");
    server.kill();
    server.waitForFinished();
    return 0;
}
