#include "sync/davclient.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

namespace carnetix {

struct DavClient::Request {
    QByteArray verb;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool multistatus = false;
    Callback done;
};

namespace {

constexpr int MaxRedirects = 5;

bool isLocalHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

DavError errorOf(DavError::Kind kind, int status, const QString &message, const QString &detail = {})
{
    return DavError{kind, status, message, detail};
}

DavError statusError(int status)
{
    switch (status) {
    case 401: return errorOf(DavError::WrongPassword, status, QStringLiteral("Serverul nu accepta numele sau parola (401)."));
    case 403: return errorOf(DavError::Forbidden, status, QStringLiteral("Serverul refuza accesul (403)."));
    case 404:
    case 410: return errorOf(DavError::NotFound, status, QStringLiteral("Adresa nu exista pe server (%1).").arg(status));
    case 412: return errorOf(DavError::Changed, status, QStringLiteral("Cartea de vizita a fost schimbata pe server intre timp (412)."));
    case 507: return errorOf(DavError::ServerFull, status, QStringLiteral("Serverul nu mai are loc (507)."));
    }
    return errorOf(DavError::Protocol, status, QStringLiteral("Serverul a raspuns %1.").arg(status));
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
    return from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && from.scheme() == QLatin1String("http")
           && to.scheme() == QLatin1String("https") && portOf(from) == 80 && portOf(to) == 443;
}

bool isInCollection(const QUrl &collection, const QUrl &url)
{
    if (!url.isValid() || !sameOrigin(collection, url))
        return false;
    const QString home = collection.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
    if (!home.endsWith(QLatin1Char('/')) || path.size() <= home.size() || !path.startsWith(home))
        return false;
    // Neither "." nor ".." may be left once the path is resolved.
    for (const QString &segment : path.mid(home.size()).split(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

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
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_running))
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            delete reply;
        }
}

void DavClient::setCredentials(const QString &user, const QString &password)
{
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

void DavClient::remove(const QUrl &url, const QString &etag, Callback done)
{
    Request request{"DELETE", url, {}, {}, false, std::move(done)};
    if (!etag.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag.toUtf8()));
    send(std::move(request), 0);
}

void DavClient::cancelAll()
{
    const QList<QPointer<QNetworkReply>> running = m_running;
    for (const QPointer<QNetworkReply> &reply : running)
        if (reply)
            reply->abort();
}

void DavClient::send(Request request, int redirects)
{
    if (!isAllowedServerUrl(request.url, m_allowPlainHttp)) {
        DavReply reply;
        reply.url = request.url;
        reply.error = errorOf(DavError::Insecure, 0,
                              QStringLiteral("Adresa %1 nu este una sigura (https).").arg(request.url.toDisplayString()),
                              request.url.toDisplayString());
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
    // Credentials go only with what this client says.
    http.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    ++m_requestCount;
    QNetworkReply *reply = m_network->sendCustomRequest(http, request.verb, request.body);
    m_running.append(reply);

    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(m_timeoutMs);
    auto timedOut = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, timer, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::uploadProgress, timer, qOverload<>(&QTimer::start));
    timer->start();
    // Exactly the certificate the user trusted passes; any other that does
    // not verify is refused, and the reason kept for the user.
    auto refused = std::make_shared<DavError>();
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply, refused](const QList<QSslError> &errors) {
        const QString fingerprint = certificateFingerprint(reply->sslConfiguration().peerCertificate().toDer());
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
        *refused = DavError{DavError::Certificate, 0, QStringLiteral("Certificatul serverului nu este de incredere: %1").arg(why), why};
        refused->sslErrors = reasons;
        refused->sslCodes = codes;
        refused->fingerprint = fingerprint;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, request = std::move(request), redirects, timedOut, refused] {
        finished(reply, request, redirects, *timedOut, *refused);
    });
}

void DavClient::finished(QNetworkReply *reply, const Request &request, int redirects, bool timedOut,
                         const DavError &refused)
{
    m_running.removeAll(reply);
    reply->deleteLater();
    DavReply out;
    out.url = reply->url();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.etag = QString::fromUtf8(reply->rawHeader("ETag"));

    if (refused) {
        out.error = refused;
    } else if (timedOut) {
        out.error = errorOf(DavError::Timeout, 0, QStringLiteral("Serverul nu raspunde."));
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        out.error = errorOf(DavError::Cancelled, 0, QStringLiteral("Sincronizarea a fost oprita."));
    } else if (out.status >= 300 && out.status < 400 && out.status != 304) {
        const QUrl next = out.url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (!isAllowedRedirect(request.url, next) || !isAllowedServerUrl(next, m_allowPlainHttp)) {
            out.error = errorOf(DavError::Redirected, out.status,
                                QStringLiteral("Serverul trimite la alta adresa: %1").arg(next.toDisplayString()),
                                next.toDisplayString());
        } else if (redirects >= MaxRedirects) {
            out.error = errorOf(DavError::Protocol, out.status, QStringLiteral("Prea multe redirectionari."));
        } else {
            Request again = request;
            again.url = next;
            send(std::move(again), redirects + 1);
            return;
        }
    } else if (out.status >= 400) {
        out.error = statusError(out.status);
    } else if (out.status == 0 || reply->error() != QNetworkReply::NoError) {
        out.error = errorOf(DavError::Connection, out.status,
                            QStringLiteral("Legatura cu serverul nu a reusit: %1").arg(reply->errorString()),
                            reply->errorString());
    } else if (request.multistatus && out.status != 207) {
        out.error = errorOf(DavError::Protocol, out.status, QStringLiteral("Serverul nu vorbeste WebDAV (%1).").arg(out.status));
    }
    request.done(out);
}

} // namespace carnetix
