#pragma once

// A scripted HTTP server on 127.0.0.1 inside the test process: after reading
// a request it plays its script (send, pause, hold until released, close,
// reset) on that connection.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace carnetix::test {

class TestServer : public QObject {
public:
    struct Step {
        enum Kind { Send, Pause, Hold, Close, Reset } kind;
        QByteArray data;
        int ms = 0;
    };
    static Step send(const QByteArray &data) { return {Step::Send, data, 0}; }
    static Step pause(int ms) { return {Step::Pause, {}, ms}; }
    // Waits for release(), so a test can act between two pieces.
    static Step hold() { return {Step::Hold, {}, 0}; }
    static Step close() { return {Step::Close, {}, 0}; }
    static Step reset() { return {Step::Reset, {}, 0}; }

    static QByteArray reply(const QByteArray &body, bool withLength = true,
                            const QByteArray &status = "200 OK")
    {
        QByteArray head = "HTTP/1.0 " + status + "\r\nContent-Type: text/plain\r\n";
        if (withLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return head + "\r\n" + body;
    }

    explicit TestServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0)
    {
        m_server.listen(address, port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                accept(s);
        });
    }

    // The script for the next connections; the default answers nothing and
    // keeps the connection open.
    QList<Step> script;
    QList<QByteArray> requests;

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString hostPort() const
    {
        const QHostAddress a = m_server.serverAddress();
        const QString host = a.protocol() == QAbstractSocket::IPv6Protocol
            ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
            : a.toString();
        return host + QLatin1Char(':') + QString::number(port());
    }
    QString url(const QString &path = QStringLiteral("/file.zip")) const
    {
        return QStringLiteral("http://") + hostPort() + path;
    }
    // Lets a held script go on; a release that comes before the hold is kept
    // for it.
    void release()
    {
        if (m_held) {
            m_held = false;
            QTimer::singleShot(0, this, [this] { play(); });
        } else {
            ++m_releases;
        }
    }
    bool held() const { return m_held; }
    // Port of a listener that is closed at once: connecting is refused.
    static quint16 closedPort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return s.serverPort();
    }

private:
    void accept(QTcpSocket *socket)
    {
        socket->setParent(this);
        m_socket = socket;
        m_step.reset();
        m_held = false;
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QIODevice::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            if (!m_step && request->contains("\r\n\r\n")) {
                requests << *request;
                m_step = 0;
                m_pending = script;
                play();
            }
        });
    }
    void play()
    {
        while (m_socket && *m_step < m_pending.size()) {
            const Step step = m_pending[(*m_step)++];
            switch (step.kind) {
            case Step::Send:
                m_socket->write(step.data);
                m_socket->flush();
                break;
            case Step::Pause:
                QTimer::singleShot(step.ms, this, [this] { play(); });
                return;
            case Step::Hold:
                if (m_releases > 0) {
                    --m_releases;
                    break;
                }
                m_held = true;
                return;
            case Step::Close:
                m_socket->disconnectFromHost();
                return;
            case Step::Reset:
                m_socket->abort();
                return;
            }
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QList<Step> m_pending;
    std::optional<qsizetype> m_step;
    bool m_held = false;
    int m_releases = 0;
};

} // namespace carnetix::test
