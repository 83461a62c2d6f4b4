#pragma once
// A stand-in HTTP server on 127.0.0.1 for the faults a real one will not
// show on demand: it answers each request with what the test decides, or
// accepts connections and never says a word. It can hold its first answers
// to one verb until that many such requests wait at once. An answer can
// also be raw bytes, sent whole or one byte at a time, followed by a long
// stream, and the connection closed after them; a TLS greeting gets the
// plain "400" a plain HTTP server sends.

#include "httpframe.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace carnetix::test {

struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Set: these bytes instead of the framed answer, then the stream below,
    // then the connection is closed.
    std::optional<QByteArray> raw = std::nullopt;
    int trickleMs = 0;        // raw goes one byte each this many ms
    QByteArray piece = {};    // repeated after raw, as fast as the client takes it,
    qint64 streamBytes = 0;   // until this many bytes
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
    // Bytes of the streams sent so far, and whether the client closed a
    // connection before its stream was whole.
    qint64 streamed() const { return m_streamed; }
    bool closedEarly() const { return m_closedEarly; }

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
        if (buffer.startsWith('\x16')) {  // a TLS handshake
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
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
        if (!a.raw)
            socket->write(httpAnswer(a.status, a.body, a.headers));
        else if (a.trickleMs > 0)
            trickle(socket, *a.raw, a.trickleMs);
        else
            stream(socket, *a.raw, a.piece, a.streamBytes);
    }

    void trickle(QTcpSocket *socket, const QByteArray &bytes, int ms)
    {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, at = qsizetype(0)]() mutable {
            if (at < bytes.size())
                socket->write(bytes.mid(at++, 1));
            if (at == bytes.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(ms);
    }

    // A few pieces at a time: the stream waits for the client to read.
    void stream(QTcpSocket *socket, const QByteArray &raw, const QByteArray &piece, qint64 total)
    {
        socket->write(raw);
        auto sent = std::make_shared<qint64>(0);
        auto more = [this, socket, piece, total, sent] {
            while (*sent < total && !piece.isEmpty() && socket->bytesToWrite() < 1024 * 1024) {
                const QByteArray next = piece.left(qsizetype(std::min<qint64>(piece.size(), total - *sent)));
                socket->write(next);
                *sent += next.size();
                m_streamed += next.size();
            }
            if (*sent >= total || piece.isEmpty())
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        connect(socket, &QTcpSocket::disconnected, this, [this, sent, total] {
            if (*sent < total)
                m_closedEarly = true;
        });
        more();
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
    qint64 m_streamed = 0;
    bool m_closedEarly = false;
    QTcpServer m_server;  // last: its sockets go first, while the rest is still there
};

} // namespace carnetix::test
