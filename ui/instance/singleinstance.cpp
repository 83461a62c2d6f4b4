#include "ui/instance/singleinstance.h"

#include "ui/programfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

namespace carnetix {

namespace {

constexpr char RaiseRequest[] = "raise\n";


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

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(2000)) {
            socket.write(RaiseRequest);
            if (socket.waitForBytesWritten(2000))
                return Claim::Raised;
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
                    if (peer->readAll().contains('\n'))
                        emit raiseRequested();
                    peer->disconnectFromServer();
                });
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
    }
    return Claim::First;
}

} // namespace carnetix
