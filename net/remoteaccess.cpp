/*
 * Finds active connections by filtering the machine's network interfaces, and looks one up again
 * by index when asked for its address. Both steps use the same isActive test.
 */
#include "net/remoteaccess.h"

#include <QNetworkInterface>

namespace carnetix {

namespace {

bool isPointToPoint(const QNetworkInterface &iface)
{
    if (iface.flags().testFlag(QNetworkInterface::IsPointToPoint))
        return true;
    // The name decides when the flag is not set, so tun0 or wg0 passes on its prefix alone.
    const QString name = iface.name();
    return name.startsWith(QLatin1String("ppp")) || name.startsWith(QLatin1String("tun"))
        || name.startsWith(QLatin1String("wg"));
}

std::optional<QString> firstIpv4(const QNetworkInterface &iface)
{
    for (const QNetworkAddressEntry &entry : iface.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip().toString();
    return std::nullopt;
}

// The address is part of the test, so a tunnel that is up with only IPv6 is not listed.
bool isActive(const QNetworkInterface &iface)
{
    return iface.isValid() && iface.flags().testFlag(QNetworkInterface::IsUp)
        && !iface.flags().testFlag(QNetworkInterface::IsLoopBack) && isPointToPoint(iface)
        && firstIpv4(iface).has_value();
}

} // namespace

std::optional<QList<RemoteAccessConnection>> InterfaceRemoteAccess::activeConnections()
{
    QList<RemoteAccessConnection> found;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        if (isActive(iface))
            found.append({iface.name(), iface.index()});
    return found;
}

std::optional<QString> InterfaceRemoteAccess::ipv4Address(const RemoteAccessConnection &connection)
{
    // The interface may have gone down since it was listed.
    const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(connection.handle);
    // An index without an interface gives an invalid one, which isActive rejects; the name
    // comparison catches an index now used by a different interface.
    if (!isActive(iface) || iface.name() != connection.name)
        return std::nullopt;
    return firstIpv4(iface);
}

} // namespace carnetix
