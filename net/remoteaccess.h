#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace carnetix {

// One active remote-access (dial-up, tunnel) connection.
struct RemoteAccessConnection {
    QString name;
    int handle = 0;
};

// The two questions the connection detector asks on every tick.
class RemoteAccess {
public:
    virtual ~RemoteAccess() = default;
    // The active connections; nullopt when they cannot be listed.
    virtual std::optional<QList<RemoteAccessConnection>> activeConnections() = 0;
    // The IPv4 address negotiated for a connection; nullopt when the query fails.
    virtual std::optional<QString> ipv4Address(const RemoteAccessConnection &connection) = 0;
};

// Answers from the network interfaces: a point-to-point interface (ppp, tun,
// wg, ...) that is up and has an IPv4 address is an active connection.
class InterfaceRemoteAccess : public RemoteAccess {
public:
    std::optional<QList<RemoteAccessConnection>> activeConnections() override;
    std::optional<QString> ipv4Address(const RemoteAccessConnection &connection) override;
};

} // namespace carnetix
