/*
 * Turns a once-a-second poll of the access object into connect and disconnect events. Each check
 * compares the fresh answer with the stored state, so an event goes out only when the two differ,
 * not on each tick.
 */
#include "net/internetdetect.h"

#include <QTimer>

namespace carnetix {

TInternetDetect::TInternetDetect(QObject *owner, std::unique_ptr<RemoteAccess> access)
    : QObject(owner)
    , m_ip(QStringLiteral("127.0.0.1"))
    , m_timer(new QTimer(this))
    , m_access(access ? std::move(access) : std::make_unique<InterfaceRemoteAccess>())
{
    // The interval is fixed: CheckInterval is never applied.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { CheckConnection(m_timer); });
    m_timer->start();
}

TInternetDetect::~TInternetDetect() = default;

void TInternetDetect::setRemoteAccess(std::unique_ptr<RemoteAccess> access)
{
    m_access = access ? std::move(access) : std::make_unique<InterfaceRemoteAccess>();
}

void TInternetDetect::CheckConnection(QObject *sender)
{
    QString address;
    // Any number of connections counts; the first one is asked for its address.
    const auto connections = m_access->activeConnections();
    // A list that could not be read and an empty one are treated alike: the address stays empty,
    // which counts as disconnected.
    if (connections && !connections->isEmpty()) {
        if (const auto ip = m_access->ipv4Address(connections->first()))
            address = *ip;
    }
    // setConnected writes this same flag, so a value set by a caller counts as the previous state
    // here.
    const bool wasConnected = m_connected;
    m_connected = address != QLatin1String("127.0.0.1") && !address.isEmpty()
        && address != QLatin1String(" ");
    // Stored before the event, so a handler that reads IP gets the new address, or an empty one
    // after a disconnect.
    m_ip = address;
    if (!wasConnected && m_connected)
        DoConnect(sender);
    else if (wasConnected && !m_connected)
        DoDisconnect(sender);
}

void TInternetDetect::DoConnect(QObject *sender)
{
    emit OnConnect(sender);
}

void TInternetDetect::DoDisconnect(QObject *sender)
{
    emit OnDisconnect(sender);
}

} // namespace carnetix
