/*
 * Bytes from each connection gather in a buffer of its own until whole requests can be taken out;
 * answer() then routes each by verb and path to the card table or to one of the XML reports. Every
 * accepted PUT or DELETE raises one revision counter and appends the path to a log under that
 * number. A sync token carries the counter's value, so a sync report is the log after that value,
 * with the present state of each path looked up in the card table. Qt signals drive it all, so
 * after listen() the thread must run an event loop.
 */
#pragma once
// A CardDAV server in memory for the sync benchmark, run in a process of its
// own: one address book at /book/, every request answered in time that does
// not grow with the book. Real servers spend time per card that grows with
// the collection; this one shows what the client and the loopback cost.
// Speaks only what sync sends: PROPFIND of ETags, sync-collection,
// addressbook-multiget, PUT with If-Match / If-None-Match, DELETE.

#include "tests/sync/httpframe.h"

#include <QHash>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace carnetix::bench {

class MemoryDav : public QObject {
public:
    static constexpr char BookPath[] = "/book/";

    bool listen(quint16 port)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    // The buffer is keyed by the socket's address, so it goes with the socket; a
                    // later socket at the same address would otherwise inherit its leftover bytes.
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        return m_server.listen(QHostAddress::LocalHost, port);
    }

private:
    struct Card {
        QByteArray data;
        QByteArray etag;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray etag;
    };

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        test::HttpRequest request;
        // One read may bring part of a request or several at once: the loop answers those that are
        // complete, in order, and the rest stays in the buffer for the next readyRead. An empty
        // verb is answered with 400.
        while (test::takeRequest(buffer, request)) {
            const Answer a = request.verb.isEmpty() ? Answer{400, {}, {}}
                                                    : answer(request.verb, request.path, request.headers, request.body);
            QList<QPair<QByteArray, QByteArray>> headers;
            if (!a.etag.isEmpty())
                headers.append({QByteArray("ETag"), a.etag});
            if (a.status == 207)
                headers.append({QByteArray("Content-Type"), QByteArray("application/xml; charset=utf-8")});
            socket->write(test::httpAnswer(a.status, a.body, headers));
        }
    }

    Answer answer(const QByteArray &verb, const QByteArray &path, const QHash<QByteArray, QByteArray> &headers,
                  const QByteArray &body)
    {
        if (verb == "PROPFIND" && path == BookPath)
            return {207, listing(), {}};
        // A plain byte search tells the two reports apart; any REPORT body without that word is
        // taken as a multiget.
        if (verb == "REPORT" && path == BookPath)
            return body.contains("sync-collection") ? syncCollection(body) : multiget(body);
        // sizeof counts the terminating zero, hence the minus one: the bare book path is no card
        // and gets 404 for the verbs below.
        if (!path.startsWith(BookPath) || path.size() == qsizetype(sizeof BookPath) - 1)
            return {404, {}, {}};
        const auto card = m_cards.find(path);
        // The lookup is case-sensitive, so header names must arrive in lower case. Entity tags are
        // compared whole, quotes included.
        const QByteArray ifMatch = headers.value("if-match");
        if (verb == "PUT") {
            if (headers.value("if-none-match") == "*" && card != m_cards.end())
                return {412, {}, {}};
            if (!ifMatch.isEmpty() && (card == m_cards.end() || card->etag != ifMatch))
                return {412, {}, {}};
            // The tag is the new revision in quotes, so revision 7 gives "7". As the counter only
            // rises, a card deleted and put again never gets an earlier tag back.
            const QByteArray etag = '"' + QByteArray::number(++m_revision) + '"';
            m_cards.insert(path, Card{body, etag});
            m_log.push_back({m_revision, path});
            return {card == m_cards.end() ? 201 : 204, {}, etag};
        }
        if (verb == "DELETE") {
            if (card == m_cards.end())
                return {404, {}, {}};
            if (!ifMatch.isEmpty() && card->etag != ifMatch)
                return {412, {}, {}};
            m_cards.erase(card);
            // Deletions are logged too: the log is all that remains to tell a later sync that the
            // path is gone.
            m_log.push_back({++m_revision, path});
            return {204, {}, {}};
        }
        if (verb == "GET" && card != m_cards.end())
            return {200, card->data, card->etag};
        return {card == m_cards.end() ? 404 : 405, {}, {}};
    }

    static QByteArray response(const QByteArray &href, const QByteArray &props)
    {
        return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
            + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }

    static QByteArray multistatus(const QByteArray &inside)
    {
        return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
            + inside + "</d:multistatus>";
    }

    QByteArray token() const { return "http://carnetix.invalid/sync/" + QByteArray::number(m_revision); }

    QByteArray listing() const
    {
        QByteArray out = response(BookPath, "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>");
        for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
            out += response(it.key(), "<d:getetag>" + it->etag + "</d:getetag><d:resourcetype/>");
        return multistatus(out);
    }

    Answer syncCollection(const QByteArray &body) const
    {
        // A missing or empty token leaves since at 0, and as revisions start at 1 the whole log is
        // reported.
        const QByteArray sent = elementText(body, u"sync-token");
        qint64 since = 0;
        if (!sent.isEmpty()) {
            bool ok = false;
            since = sent.mid(sent.lastIndexOf('/') + 1).toLongLong(&ok);
            // A number above the current revision was not issued by this run, for instance one
            // kept from an earlier, longer run.
            if (!sent.startsWith("http://carnetix.invalid/sync/") || !ok || since > m_revision)
                return {403, {}, {}};  // valid-sync-token
        }
        // The log is in revision order: only the changes since the token.
        auto from = std::upper_bound(m_log.begin(), m_log.end(), since,
                                     [](qint64 r, const Change &c) { return r < c.revision; });
        // Each path is reported once, as it stands now. With a at revision 1, b at 2 and a again
        // at 3, token 1 yields b and a, and token 3 yields only the new token.
        QSet<QByteArray> seen;
        QByteArray out;
        for (auto it = from; it != m_log.end(); ++it) {
            if (seen.contains(it->path))
                continue;
            seen.insert(it->path);
            const auto card = m_cards.constFind(it->path);
            if (card == m_cards.cend())
                out += "<d:response><d:href>" + it->path + "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
            else
                out += response(it->path, "<d:getetag>" + card->etag + "</d:getetag>");
        }
        return {207, multistatus(out + "<d:sync-token>" + token() + "</d:sync-token>"), {}};
    }

    Answer multiget(const QByteArray &body) const
    {
        QByteArray out;
        QXmlStreamReader xml(body);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"href")
                continue;
            // Cards are stored under the path as requested, so a full URL is cut to its path and a
            // space becomes %20 before the lookup.
            const QByteArray href = QUrl(xml.readElementText().trimmed()).path(QUrl::FullyEncoded).toUtf8();
            const auto card = m_cards.constFind(href);
            if (card == m_cards.cend()) {
                out += "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
                continue;
            }
            QByteArray data = card->data;
            // The ampersand goes first; otherwise the one brought in by escaping the less-than
            // sign would be escaped again. The stored card is unchanged, as the replacing is done
            // on a copy.
            data.replace('&', "&amp;").replace('<', "&lt;");
            out += response(href, "<d:getetag>" + card->etag + "</d:getetag><c:address-data>" + data + "</c:address-data>");
        }
        return {207, multistatus(out), {}};
    }

    // Matches the local name, whatever the prefix. Malformed XML ends the loop, so it gives the
    // same empty result as an absent element.
    static QByteArray elementText(const QByteArray &body, QStringView name)
    {
        QXmlStreamReader xml(body);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
                return xml.readElementText().trimmed().toUtf8();
        return {};
    }

    struct Change {
        qint64 revision;
        QByteArray path;
    };
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, Card> m_cards;
    // Must stay in ascending revision order, since syncCollection() searches it by halving;
    // appending right after raising the counter keeps it so.
    std::vector<Change> m_log;
    qint64 m_revision = 0;
};

} // namespace carnetix::bench
