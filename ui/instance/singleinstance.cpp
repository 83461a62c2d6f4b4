#include "ui/instance/singleinstance.h"

#include "ui/programfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

namespace carnetix {

namespace {

// A request is lines: "open " and a path in Base64 (a name may hold any
// byte, a line break too) for each file, then "raise". Copies that know
// only "raise" still come to the front.
constexpr char RaiseRequest[] = "raise\n";
constexpr char OpenPrefix[] = "open ";
// More than any list of files a file manager hands over; a peer that sends
// more is dropped.
constexpr qint64 MaxRequestBytes = 4 * 1024 * 1024;

QByteArray requestFor(const QStringList &files)
{
    QByteArray request;
    for (const QString &file : files)
        request += OpenPrefix + QFile::encodeName(file).toBase64() + '\n';
    return request + RaiseRequest;
}

// The files of a whole request; relative paths mean nothing to this copy.
QStringList filesOf(const QByteArray &request)
{
    QStringList files;
    for (const QByteArray &line : request.split('\n'))
        if (line.startsWith(OpenPrefix)) {
            const auto decoded = QByteArray::fromBase64Encoding(line.mid(int(sizeof OpenPrefix) - 1),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            const QString file = decoded ? QFile::decodeName(*decoded) : QString();
            if (!file.isEmpty() && QDir::isAbsolutePath(file))
                files << file;
        }
    return files;
}


} // namespace

SingleInstance::SingleInstance(const QString &bookPath, QObject *parent)
    : QObject(parent)
    , m_book(realFilePath(bookPath))
    , m_lock(m_book + QStringLiteral(".lock"))
{
    // Never stale by age: only a lock whose process is gone (killed) is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const
{
    return QStringLiteral("carnetix-")
           + QString::fromLatin1(
               QCryptographicHash::hash(QFile::encodeName(m_book), QCryptographicHash::Sha1).toHex().left(16));
}

QString SingleInstance::lockPath() const
{
    return m_book + QStringLiteral(".lock");
}

QString SingleInstance::busyMessage() const
{
    return QStringLiteral("Agenda din ") + QFileInfo(m_book).absolutePath()
           + QStringLiteral(" este deschisa in alt program Carnetix. Inchide-l mai intai.");
}

SingleInstance::Claim SingleInstance::claim(const QStringList &files)
{
    if (!m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(2000)) {
            socket.write(requestFor(files));
            if (socket.waitForBytesWritten(2000)) {
                // The running copy hangs up once it has the request; the
                // request is in its socket even when it is too busy to.
                socket.waitForDisconnected(2000);
                return Claim::Raised;
            }
        }
        return Claim::Busy;
    }
    // No lock can be made where the book cannot be saved either: that start
    // goes on and says so itself.
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a killed copy would stop the listening.
    QLocalServer::removeServer(serverName());
    if (m_server->listen(serverName())) {
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *peer = m_server->nextPendingConnection()) {
                connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                    // A request may come in pieces; it ends with its "raise" line.
                    QByteArray request = peer->property("request").toByteArray() + peer->readAll();
                    if (request.size() > MaxRequestBytes) {
                        peer->abort();
                        return;
                    }
                    if (!request.endsWith(RaiseRequest)) {
                        peer->setProperty("request", request);
                        return;
                    }
                    peer->setProperty("request", QByteArray());
                    peer->disconnectFromServer();
                    if (const QStringList files = filesOf(request); !files.isEmpty())
                        emit openRequested(files);
                    emit raiseRequested();
                });
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
    }
    return Claim::First;
}

} // namespace carnetix
