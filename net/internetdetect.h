#pragma once

#include "net/remoteaccess.h"

#include <QObject>
#include <QString>
#include <memory>

class QTimer;

namespace carnetix {

// Watches for a remote-access connection with an IP address, once a second
// from a timer of its own, and signals when that state changes.
class TInternetDetect : public QObject {
    Q_OBJECT
    Q_PROPERTY(int CheckInterval READ CheckInterval WRITE setCheckInterval)
    Q_PROPERTY(bool Connected READ Connected WRITE setConnected)
    Q_PROPERTY(QString IP READ IP WRITE setIP)

public:
    // Without an access object the network interfaces are asked.
    explicit TInternetDetect(QObject *owner = nullptr, std::unique_ptr<RemoteAccess> access = {});
    ~TInternetDetect() override;

    // Stored only: the checks run every 1000 ms whatever it says.
    int CheckInterval() const { return m_checkInterval; }
    void setCheckInterval(int value) { m_checkInterval = value; }
    bool Connected() const { return m_connected; }
    void setConnected(bool value) { m_connected = value; }
    QString IP() const { return m_ip; }
    void setIP(const QString &value) { m_ip = value; }

    void setRemoteAccess(std::unique_ptr<RemoteAccess> access);
    QTimer *timer() const { return m_timer; }

    // The timer's tick; sender is passed on to the events.
    void CheckConnection(QObject *sender);

signals:
    void OnConnect(QObject *sender);
    void OnDisconnect(QObject *sender);

protected:
    virtual void DoConnect(QObject *sender);
    virtual void DoDisconnect(QObject *sender);

private:
    int m_checkInterval = 1000;
    bool m_connected = false;
    QString m_ip;
    QTimer *m_timer;
    std::unique_ptr<RemoteAccess> m_access;
};

} // namespace carnetix
