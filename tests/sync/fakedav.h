#pragma once
// A stand-in HTTP server on 127.0.0.1 for the faults a real one will not
// show on demand: it answers each request with what the test decides, or
// accepts connections and never says a word. It can hold its first answers
// to one verb until that many such requests wait at once.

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
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            qsizetype length = 0;
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            const QList<QByteArray> first = lines.front().trimmed().split(' ');
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            if (first.size() < 2)
                return;
            m_requests << first[0] + ' ' + first[1];
            if (!m_handler)
                continue;
            if (m_holdCount > 0 && first[0] == m_holdVerb) {
                m_held.append({socket, first[0], first[1], body});
                if (m_held.size() < m_holdCount)
                    continue;
                m_holdCount = 0;
                for (const Held &h : std::exchange(m_held, {}))
                    if (h.socket)
                        answer(h.socket, h.verb, h.path, h.body);
                continue;
            }
            answer(socket, first[0], first[1], body);
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &verb, const QByteArray &path, const QByteArray &body)
    {
        const FakeAnswer a = m_handler(verb, path, body);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
            + QByteArray::number(a.body.size()) + "\r\n";
        for (const auto &[name, value] : a.headers)
            out += name + ": " + value + "\r\n";
        socket->write(out + "\r\n" + a.body);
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
