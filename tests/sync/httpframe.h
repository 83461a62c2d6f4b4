#pragma once
// The plain HTTP/1.1 framing that the small CardDAV servers of the tests and
// the sync benchmark speak: a request off the front of what a connection
// has sent, and an answer's bytes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

namespace carnetix::test {

struct HttpRequest {
    QByteArray verb;  // empty for a request line without verb and path
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// Takes the first whole request off the buffer; false while it is not whole.
inline bool takeRequest(QByteArray &buffer, HttpRequest &request)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = headers.value("content-length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return false;
    const QList<QByteArray> first = lines.front().trimmed().split(' ');
    request = {};
    if (first.size() >= 2) {
        request.verb = first[0];
        request.path = first[1];
    }
    request.headers = std::move(headers);
    request.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    return true;
}

inline QByteArray httpAnswer(int status, const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out + "\r\n" + body;
}

} // namespace carnetix::test
