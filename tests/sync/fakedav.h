#pragma once
// A stand-in HTTP server on 127.0.0.1 for the faults a real one will not
// show on demand: it answers each request with what the test decides, or
// accepts connections and never says a word. It can hold its first answers
// to one verb until that many such requests wait at once.

#include "httpframe.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>

namespace carnetix::test {

struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

class FakeDav : public QObject {
public:
    // verb, path, body -> the answer
    using Handler = std::function<FakeAnswer(const QByteArray &, const QByteArray &, const QByteArray &)>;

    // A null handler: accept, read, never answer.
    explicit FakeDav(Handler handler) : m_handler(std::move(handler))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }
    QList<QByteArray> requests() const { return m_requests; }  // "VERB /path"

    // The first `count` requests of the verb are answered only once all of
    // them have arrived, in the order they came.
    void holdFirst(const QByteArray &verb, int count)
    {
        m_holdVerb = verb;
        m_holdCount = count;
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        HttpRequest request;
        while (takeRequest(buffer, request)) {
            if (request.verb.isEmpty())
                return;
            const QByteArray &verb = request.verb;
            const QByteArray &path = request.path;
            const QByteArray &body = request.body;
            m_requests << verb + ' ' + path;
            if (!m_handler)
                continue;
            if (m_holdCount > 0 && verb == m_holdVerb) {
                m_held.append({socket, verb, path, body});
                if (m_held.size() < m_holdCount)
                    continue;
                m_holdCount = 0;
                for (const Held &h : std::exchange(m_held, {}))
                    if (h.socket)
                        answer(h.socket, h.verb, h.path, h.body);
                continue;
            }
            answer(socket, verb, path, body);
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &verb, const QByteArray &path, const QByteArray &body)
    {
        const FakeAnswer a = m_handler(verb, path, body);
        socket->write(httpAnswer(a.status, a.body, a.headers));
    }

    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray verb, path, body;
    };

    Handler m_handler;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    QByteArray m_holdVerb;
    int m_holdCount = 0;
    QList<Held> m_held;
    QTcpServer m_server;  // last: its sockets go first, while the rest is still there
};

} // namespace carnetix::test
