/*
 * Sends WebDAV requests and hands each outcome to the caller's callback as a DavReply. send checks
 * the URL and the deadline, starts the request and ties its timers and signals to a shared
 * Reading, which takes the body in slices. When the reply ends, drain takes what is left and
 * finished picks the error, sends again for a redirect, or passes a multistatus to parse, which
 * works on a pool thread. Requests under way are listed in m_running and parses in m_parsing,
 * where cancelAll finds them. Credentials and deadline are read when a request is sent, so they
 * must be set before.
 */
#include "sync/davclient.h"

#include "io/contactread.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QPromise>
#include <QSslError>
#include <QThreadPool>
#include <QTimer>

namespace carnetix {

// Holds all that is needed to send the request again, so a redirect copies it and changes only the
// URL. With multistatus set the answer must have status 207 and is parsed; otherwise its body is
// counted and dropped.
struct DavClient::Request {
    QByteArray verb;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool multistatus = false;
    Callback done;
};

namespace {
// Read at most this much of an answer in one turn of the event loop.
constexpr qint64 SliceBytes = 256 * 1024;
} // namespace

// What one request has read so far, and why it was stopped.
struct DavClient::Reading : std::enable_shared_from_this<Reading> {
    // A multistatus's pieces, joined on the worker that parses them; no
    // other body is kept.
    QByteArrayList chunks;
    bool keep = false;
    qint64 received = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool pastDeadline = false;
    bool cancelled = false;
    // Set while a slice is queued for a later turn, so that further readyRead signals do not queue
    // more.
    bool sliceWaiting = false;
    // Filled in when the certificate is refused. finished looks at it first, because the broken
    // handshake also leaves a general network error.
    DavError refused;
    // The timers are children of the reply and go with it; these pointers then turn null.
    QPointer<QTimer> idle, whole;

    // Takes one slice of what has arrived, never past the limit: the rest
    // of a body too large is not read. True once nothing is left.
    bool takeSlice(QNetworkReply *reply)
    {
        if (tooLarge || reply->bytesAvailable() <= 0)
            return true;
        const qint64 room = dav::MaxMultiStatusBytes - received;
        // One byte more than the room left is asked for, which is how an oversized body shows:
        // exactly MaxMultiStatusBytes passes, and one more byte pushes received over the limit.
        const QByteArray chunk = reply->read(std::min({reply->bytesAvailable(), SliceBytes, room + 1}));
        received += chunk.size();
        if (received > dav::MaxMultiStatusBytes) {
            stop(reply);
            return true;
        }
        if (keep && !chunk.isEmpty())
            chunks.append(chunk);
        // An empty read also ends the reading, so a reply that reports bytes but yields none is
        // not asked again and again.
        return chunk.isEmpty() || reply->bytesAvailable() <= 0;
    }

    // A slice now and the next on a later turn: Qt may hold megabytes.
    void readSoon(QNetworkReply *reply)
    {
        if (sliceWaiting || takeSlice(reply))
            return;
        sliceWaiting = true;
        // The reply is the context, so a queued slice is dropped when the reply is deleted. The
        // captured pointer keeps this object alive until then, which requires that it was created
        // in a shared_ptr, as send does.
        QTimer::singleShot(0, reply, [reply, self = shared_from_this()] {
            self->sliceWaiting = false;
            self->readSoon(reply);
        });
    }

    // abort can emit finished before it returns, and that runs drain at once. The flag must be set
    // by then, so that takeSlice reads no more and the outcome is TooLarge instead of Cancelled.
    void stop(QNetworkReply *reply)
    {
        tooLarge = true;
        chunks.clear();
        reply->abort();
    }
};

// Shared by m_parsing and the slot that receives the result. Whoever answers first empties done,
// so the other finds nothing to call.
struct DavClient::Parsing {
    QUrl url;
    Callback done;  // empty once answered
};

namespace {

constexpr int MaxRedirects = 5;
// What Qt may hold of an answer before we take it; not every version keeps
// to it, hence the slices.
constexpr qint64 ReadBufferBytes = 256 * 1024;

bool isLocalHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

DavError errorOf(DavError::Kind kind, int status, const QString &detail = {})
{
    return DavError{kind, status, detail};
}

DavError statusError(int status)
{
    // 412 is what a server answers when the If-Match or If-None-Match sent by put and remove does
    // not hold, hence Changed. A status without a case of its own becomes Protocol.
    switch (status) {
    case 401: return errorOf(DavError::WrongPassword, status);
    case 403: return errorOf(DavError::Forbidden, status);
    case 404:
    case 410: return errorOf(DavError::NotFound, status);
    case 412: return errorOf(DavError::Changed, status);
    case 507: return errorOf(DavError::ServerFull, status);
    }
    return errorOf(DavError::Protocol, status);
}

QString mebibytes(qint64 bytes)
{
    // Integer division drops a remainder, so the text is exact only for limits that are whole MiB.
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

DavError tooLarge(int status, const QString &limit)
{
    return errorOf(DavError::TooLarge, status, limit);
}

DavError cancelled()
{
    return errorOf(DavError::Cancelled, 0);
}

// "https://host:port", as the user would write it.
QString serverOf(const QUrl &url)
{
    // User name and password are cut off too, because the text ends up in an error's detail.
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toDisplayString();
}

// What OpenSSL says when the server's first bytes are no TLS record: it
// answered in plain text, mostly plain HTTP.
bool answeredInPlainText(const QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::SslHandshakeFailedError)
        return false;
    // The handshake error alone does not tell this case from others, so the message text decides.
    // With any other wording the answer is false and finished reports an ordinary Connection
    // error.
    const QString why = reply->errorString();
    return why.contains(QLatin1String("wrong version number"), Qt::CaseInsensitive)
        || why.contains(QLatin1String("packet length too long"), Qt::CaseInsensitive)
        || why.contains(QLatin1String("unknown protocol"), Qt::CaseInsensitive);
}

} // namespace

bool isAllowedServerUrl(const QUrl &url, bool allowPlainHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && (allowPlainHttp || isLocalHost(url.host()));
}

namespace {
int portOf(const QUrl &url)
{
    // Fills in the default port, so an https URL without a port and one with :443 compare as the
    // same origin.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (sameOrigin(from, to))
        return true;
    // The only change of origin let through is from http on port 80 to https on port 443 of the
    // same host. A step from http on port 8080 to https is refused, and so is one from https back
    // to http.
    return from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && from.scheme() == QLatin1String("http")
           && to.scheme() == QLatin1String("https") && portOf(from) == 80 && portOf(to) == 443;
}

bool isInCollection(const QUrl &collection, const QUrl &url)
{
    if (!url.isValid() || !sameOrigin(collection, url))
        return false;
    const QString home = collection.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
    // The collection path must end in a slash, or a mere prefix would match: with "/book/",
    // "/book/a.vcf" is inside while "/bookmark/a.vcf" and "/book/" itself are not.
    if (!home.endsWith(QLatin1Char('/')) || path.size() <= home.size() || !path.startsWith(home))
        return false;
    // Neither "." nor ".." may be left once the path is resolved.
    for (const QString &segment : path.mid(home.size()).split(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

QString DavError::debugText() const
{
    // The names follow the order of the enum. The assertion below compares only the count, with
    // NoTls as the last kind, so swapped entries would go unnoticed.
    static const char *const names[] = {"None", "WrongPassword", "Forbidden", "Changed", "ServerFull", "NotFound",
                                        "Connection", "Timeout", "Insecure", "Redirected", "Cancelled", "Protocol",
                                        "Certificate", "NoAddressBook", "TooLarge", "Deadline", "Cut", "NoTls"};
    static_assert(std::size(names) == NoTls + 1, "a name for every kind");
    return QStringLiteral("%1 (%2) %3").arg(QLatin1String(names[kind])).arg(status).arg(detail);
}

// Gives upper-case hex bytes joined by colons. send compares this text exactly with m_trusted, so
// a stored fingerprint must have the same form.
QString certificateFingerprint(const QByteArray &der)
{
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper());
}

DavClient::DavClient(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed here, only within the server the user named.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DavClient::~DavClient()
{
    // Their callbacks belong to objects that may be gone already.
    for (const auto &[reply, reading] : std::as_const(m_running))
        if (reply) {
            // Cut off before abort, which can emit finished at once and would lead through drain
            // to the callback.
            reply->disconnect(this);
            reply->abort();
            delete reply;
        }
}

void DavClient::setDeadline(std::chrono::milliseconds fromNow)
{
    m_deadline = QDeadlineTimer(fromNow);
    // Rounded up to whole minutes and at least 1, for the error text: 90000 ms gives 2, 60000 ms
    // gives 1 and 0 gives 1.
    m_deadlineMinutes = std::max<qint64>(1, (fromNow.count() + 59999) / 60000);
}

DavError DavClient::deadlineError() const
{
    return errorOf(DavError::Deadline, 0, QString::number(m_deadlineMinutes));
}

void DavClient::setCredentials(const QString &user, const QString &password)
{
    // Basic authentication ends the user name at the first colon, so the name must not contain
    // one. The value is not empty even when both parts are, so from here on send adds the header.
    m_authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void DavClient::propfind(const QUrl &url, int depth, const QByteArray &body, Callback done)
{
    send(Request{"PROPFIND", url, {{"Depth", QByteArray::number(depth)}}, body, true, std::move(done)}, 0);
}

void DavClient::report(const QUrl &url, int depth, const QByteArray &body, Callback done)
{
    send(Request{"REPORT", url, {{"Depth", QByteArray::number(depth)}}, body, true, std::move(done)}, 0);
}

// An empty etag stands for a new card: the server must then refuse if anything exists at the URL.
// With an etag it must refuse if the card is no longer that version. Both refusals come back as
// 412, reported as Changed.
void DavClient::put(const QUrl &url, const QByteArray &card, const QString &etag, Callback done)
{
    Request request{"PUT", url, {}, card, false, std::move(done)};
    if (etag.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
    else
        request.headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag.toUtf8()));
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/vcard; charset=utf-8"));
    send(std::move(request), 0);
}

// Without an etag the delete carries no condition and removes whatever version the server has.
void DavClient::remove(const QUrl &url, const QString &etag, Callback done)
{
    Request request{"DELETE", url, {}, {}, false, std::move(done)};
    if (!etag.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag.toUtf8()));
    send(std::move(request), 0);
}

void DavClient::cancelAll()
{
    // A copy is walked, because abort can run finished at once, which takes the entry out of
    // m_running, and a callback may start new requests.
    const auto running = m_running;
    for (const auto &[reply, reading] : running) {
        // A reply that has already ended but is still being drained does not react to abort; this
        // flag alone then makes finished report Cancelled.
        reading->cancelled = true;
        if (reply)
            reply->abort();
    }
    // A parse cannot be stopped, but its caller need not wait for it: it
    // is answered now and its result dropped.
    const auto parsing = std::exchange(m_parsing, {});
    // The list was taken out above and each callback is emptied before it runs, so a callback may
    // call cancelAll again or start another request without disturbing this loop.
    for (const std::shared_ptr<Parsing> &each : parsing)
        if (Callback done = std::exchange(each->done, {}))
            done(DavReply{cancelled(), 0, {}, {}, each->url});
}

void DavClient::send(Request request, int redirects)
{
    DavError refusedNow;
    if (!isAllowedServerUrl(request.url, m_allowPlainHttp))
        refusedNow = errorOf(DavError::Insecure, 0, request.url.toDisplayString());
    else if (m_deadline.hasExpired())
        refusedNow = deadlineError();
    // The refusal is delivered on a later turn, so the callback does not run before the call that
    // made the request has returned. With this client as the context, it is dropped if the client
    // is destroyed first.
    if (refusedNow) {
        DavReply reply;
        reply.url = request.url;
        reply.error = refusedNow;
        QTimer::singleShot(0, this, [done = std::move(request.done), reply] { done(reply); });
        return;
    }
    QNetworkRequest http(request.url);
    for (const auto &[name, value] : request.headers)
        http.setRawHeader(name, value);
    if (request.multistatus)
        http.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    if (!m_authorization.isEmpty())
        http.setRawHeader("Authorization", m_authorization);
    // Qt would inflate a compressed answer past any limit before we see it.
    http.setRawHeader("Accept-Encoding", "identity");
    // Credentials go only with what this client says.
    http.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Each redirect followed counts as a request of its own; one refused above does not count.
    ++m_requestCount;
    QNetworkReply *reply = m_network->sendCustomRequest(http, request.verb, request.body);
    reply->setReadBufferSize(ReadBufferBytes);
    auto reading = std::make_shared<Reading>();
    reading->keep = request.multistatus;
    m_running.append({reply, reading});

    // Silence ends a request, and so does its whole time or the run's
    // deadline, whichever comes first, however the bytes trickle in.
    auto *idle = new QTimer(reply);
    reading->idle = idle;
    idle->setSingleShot(true);
    idle->setInterval(m_timeoutMs);
    connect(idle, &QTimer::timeout, reply, [reply, reading] {
        reading->timedOut = true;
        reply->abort();
    });
    // Starting a running timer begins its interval again, so each piece received or uploaded puts
    // the silence timeout off.
    connect(reply, &QNetworkReply::readyRead, idle, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::uploadProgress, idle, qOverload<>(&QTimer::start));
    idle->start();
    // remainingTime is -1 for a deadline that never expires, so a negative value leaves only the
    // request's own limit. With 20000 ms left and a limit of 60000, the timer runs 20000 ms and
    // the error is Deadline, not Timeout.
    const qint64 left = m_deadline.remainingTime();
    const bool deadlineFirst = left >= 0 && left < m_requestDeadlineMs;
    auto *whole = new QTimer(reply);
    reading->whole = whole;
    whole->setSingleShot(true);
    whole->setInterval(deadlineFirst ? int(left) : m_requestDeadlineMs);
    connect(whole, &QTimer::timeout, reply, [reply, reading, deadlineFirst] {
        (deadlineFirst ? reading->pastDeadline : reading->timedOut) = true;
        reply->abort();
    });
    whole->start();

    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, reading] {
        bool known = false;
        // An announced length over the limit ends the request as soon as the header is in. An
        // answer without a length is caught by the count in takeSlice.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > dav::MaxMultiStatusBytes)
            reading->stop(reply);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, reading] { reading->readSoon(reply); });
    // Exactly the certificate the user trusted passes; any other that does
    // not verify is refused, and the reason kept for the user.
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply, reading](const QList<QSslError> &errors) {
        const QString fingerprint = certificateFingerprint(reply->sslConfiguration().peerCertificate().toDer());
        // A match lets the whole list of errors pass, a wrong host name or an expired date as much
        // as an unknown issuer.
        if (!m_trusted.isEmpty() && fingerprint == m_trusted) {
            reply->ignoreSslErrors(errors);
            return;
        }
        QStringList reasons;
        QList<QSslError::SslError> codes;
        for (const QSslError &e : errors) {
            reasons << e.errorString();
            codes << e.error();
        }
        const QString why = reasons.join(QStringLiteral("; "));
        // Nothing is ignored on this path, so the handshake fails and finished reports what is
        // stored here.
        DavError &refused = reading->refused;
        refused = DavError{DavError::Certificate, 0, why};
        refused.sslErrors = reasons;
        refused.sslCodes = codes;
        refused.fingerprint = fingerprint;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, request = std::move(request), redirects, reading] {
        // Draining can take several more turns, and a timer firing meanwhile would mark a complete
        // answer as timed out.
        if (reading->idle)
            reading->idle->stop();
        if (reading->whole)
            reading->whole->stop();
        drain(reply, request, redirects, reading);
    });
}

// What Qt still holds of an answer that has ended, a slice per turn.
void DavClient::drain(QNetworkReply *reply, const Request &request, int redirects, const std::shared_ptr<Reading> &reading)
{
    // The reply stays in m_running until finished runs, so cancelAll and the destructor still
    // reach it between slices.
    if (reading->takeSlice(reply))
        return finished(reply, request, redirects, *reading);
    QTimer::singleShot(0, reply, [this, reply, request, redirects, reading] { drain(reply, request, redirects, reading); });
}

void DavClient::finished(QNetworkReply *reply, const Request &request, int redirects, Reading &reading)
{
    // Removed before the callback can run, so a cancelAll made from there no longer meets this
    // reply.
    m_running.removeIf([reply](const auto &running) { return running.first == reply; });
    reply->deleteLater();
    DavReply out;
    out.url = reply->url();
    // Stays 0 when no HTTP answer came, which the checks below rely on.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Kept with its quotes, as put and remove send it back unchanged in If-Match.
    out.etag = QString::fromUtf8(reply->rawHeader("ETag"));
    bool lengthKnown = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    // Qt ends an answer shorter than its Content-Length without an error.
    const bool cut = out.status != 0
        && ((lengthKnown && reading.received < announced) || reply->error() == QNetworkReply::RemoteHostClosedError);

    // The order of these checks matters. The client's own stops all end in abort, which leaves
    // OperationCanceledError, so the flags that tell them apart are asked before that error;
    // otherwise a timeout would read as Cancelled. An HTTP status of 400 or more comes before the
    // cut check, so a 404 whose error page broke off is still NotFound.
    if (reading.refused) {
        out.error = reading.refused;
    } else if (reading.tooLarge) {
        out.error = tooLarge(out.status, mebibytes(dav::MaxMultiStatusBytes));
    } else if (reading.pastDeadline) {
        out.error = deadlineError();
    } else if (reading.timedOut) {
        out.error = errorOf(DavError::Timeout, 0);
    } else if (reading.cancelled || reply->error() == QNetworkReply::OperationCanceledError) {
        out.error = cancelled();
    } else if (out.status >= 300 && out.status < 400 && out.status != 304) {
        // Location may be relative, so it is resolved against the URL that answered.
        const QUrl next = out.url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (!isAllowedRedirect(request.url, next) || !isAllowedServerUrl(next, m_allowPlainHttp)) {
            out.error = errorOf(DavError::Redirected, out.status, next.toDisplayString());
        } else if (redirects >= MaxRedirects) {
            // Five redirects are followed; the sixth in a row ends here, when redirects has
            // reached 5.
            out.error = errorOf(DavError::Protocol, out.status);
        } else {
            // Verb, body and conditions stay the same, and the callback moves on with the copy, so
            // only the last hop answers. The request's timers start afresh for each hop, while the
            // run's deadline keeps counting.
            Request again = request;
            again.url = next;
            send(std::move(again), redirects + 1);
            return;
        }
    } else if (out.status >= 400) {
        out.error = statusError(out.status);
    } else if (cut) {
        out.error = errorOf(DavError::Cut, out.status);
    } else if (answeredInPlainText(reply)) {
        const QString server = serverOf(request.url);
        out.error = errorOf(DavError::NoTls, 0, server);
    } else if (out.status == 0 || reply->error() != QNetworkReply::NoError) {
        out.error = errorOf(DavError::Connection, out.status, reply->errorString());
    } else if (request.multistatus && out.status != 207) {
        // Even a 200 is an error here, since a PROPFIND or REPORT that worked is answered with
        // 207.
        out.error = errorOf(DavError::Protocol, out.status);
    } else if (request.multistatus) {
        return parse(std::move(out), std::move(reading.chunks), request.done);
    }
    // Reached by each outcome except a followed redirect and a multistatus handed to parse. Those
    // two pass done on, so a request is answered once.
    request.done(out);
}

void DavClient::parse(DavReply reply, QByteArrayList body, Callback done)
{
    struct Result {
        dav::Parsed parsed = dav::Parsed::Malformed;
        dav::MultiStatus status;
    };
    // Written by the worker before it finishes the promise and read only after the finished
    // signal, so the two threads do not touch it at the same time.
    auto result = std::make_shared<Result>();
    auto parsing = std::make_shared<Parsing>(Parsing{reply.url, std::move(done)});
    m_parsing.push_back(parsing);
    auto promise = std::make_shared<QPromise<void>>();
    auto *watcher = new QFutureWatcher<void>(this);
    // The watcher lives in the client's thread, so the callback runs there and not on the pool
    // thread. It is connected before it gets the future, as otherwise a quick finish could be
    // missed.
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, parsing, result, reply = std::move(reply)]() mutable {
                watcher->deleteLater();
                std::erase(m_parsing, parsing);
                // Empty if cancelAll has answered this caller already; the result is then thrown
                // away.
                Callback done = std::exchange(parsing->done, {});
                if (!done)
                    return;  // cancelled
                switch (result->parsed) {
                case dav::Parsed::Ok: reply.multistatus = std::move(result->status); break;
                case dav::Parsed::Malformed:
                    reply.error = errorOf(DavError::Protocol, reply.status);
                    break;
                case dav::Parsed::TooManyResponses:
                    reply.error = tooLarge(reply.status, QStringLiteral("%1 cards").arg(dav::MaxResponses));
                    break;
                case dav::Parsed::CardTooLarge: reply.error = tooLarge(reply.status, mebibytes(MaxImportedEntryBytes)); break;
                }
                done(reply);
            });
    watcher->setFuture(promise->future());
    promise->start();
    // The job holds the body, the promise and the result but nothing of the client, so the client
    // may be destroyed while it runs. The pieces are joined here to keep that copy off the
    // client's thread.
    QThreadPool::globalInstance()->start([promise, result, body = std::move(body)]() mutable {
        result->parsed = dav::parseMultiStatus(body.join(), &result->status);
        promise->finish();
    });
}

} // namespace carnetix
