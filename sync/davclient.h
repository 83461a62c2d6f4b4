#pragma once

#include "sync/davxml.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace carnetix {

// Why a request to the server failed: a kind and what it names. The
// window words it from the language table (ui/sync/syncerrors.*).
struct DavError {
    enum Kind {
        None,
        WrongPassword,   // 401
        Forbidden,       // 403
        Changed,         // 412: changed on the server meanwhile
        ServerFull,      // 507
        NotFound,        // 404, 410
        Connection,      // refused, cut, name not found, TLS failed
        Timeout,
        Insecure,        // plain http to another machine
        Redirected,      // a redirect to another server or port: not followed
        Cancelled,
        Protocol,        // an answer that is not what was asked for
        Certificate,     // the server's certificate does not verify
        NoAddressBook,   // discovery found no address book
        TooLarge,        // past a limit of the client; detail: the limit
        Deadline,        // the run's deadline passed; detail: its minutes
        Cut,             // the connection ended inside the answer
        NoTls,           // an https address answered in plain http; detail: the address
    };
    DavError() = default;
    DavError(Kind kind, int status, QString detail = {}) : kind(kind), status(status), detail(std::move(detail)) {}

    Kind kind = None;
    int status = 0;  // the HTTP status, when there was one
    QString detail;  // what the text names: an address, a limit, the network's own words
    // Certificate: why it does not verify (the TLS library's texts, and its
    // codes for the user's language) and the SHA-256 fingerprint of the
    // certificate the server showed.
    QStringList sslErrors;
    QList<QSslError::SslError> sslCodes;
    QString fingerprint;

    explicit operator bool() const { return kind != None; }
    // For logs and test failures, never for the user: the kind's name,
    // the status and the detail.
    QString debugText() const;
};

struct DavReply {
    DavError error;
    int status = 0;
    dav::MultiStatus multistatus;  // of a PROPFIND or REPORT without error
    QString etag;
    QUrl url;  // after redirects
};

// Plain http only to this machine, unless the user said so.
bool isAllowedServerUrl(const QUrl &url, bool allowPlainHttp);

// A redirect stays on the server the user named: the same scheme, host and
// port, or from plain http on its usual port to https on its usual port of
// the same host. Any other place could be given the password.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);
// The same scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b);
// url names something below the collection (a path ending in '/') on its
// server, once "." and ".." are resolved: one of its cards.
bool isInCollection(const QUrl &collection, const QUrl &url);

// "AB:01:…": the SHA-256 of a certificate as users compare it.
QString certificateFingerprint(const QByteArray &der);

// WebDAV requests over QNetworkAccessManager. Asynchronous: each call
// answers once, through its callback, after returning; never through a
// nested event loop. HTTPS uses the system's certificates. A body is read
// as it arrives and refused past dav::MaxMultiStatusBytes; a multistatus is
// parsed on a worker thread, so a large one does not hold the event loop.
class DavClient : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const DavReply &)>;

    explicit DavClient(QObject *parent = nullptr);
    ~DavClient() override;

    // Sent as Basic authentication, over HTTPS or to this machine only.
    void setCredentials(const QString &user, const QString &password);
    void setAllowPlainHttp(bool allow) { m_allowPlainHttp = allow; }
    // A request that gets no byte for this long fails as a timeout.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // A request that has not ended this long after it was sent fails as a
    // timeout, however its bytes trickle in.
    void setRequestDeadline(int ms) { m_requestDeadlineMs = ms; }
    // Every request ends by then, or fails as Deadline: the bound of one
    // sync, set when it starts. Without: no such bound.
    void setDeadline(std::chrono::milliseconds fromNow);
    void clearDeadline() { m_deadline = QDeadlineTimer(QDeadlineTimer::Forever); }
    // The one certificate the user trusts although it does not verify;
    // empty: only what the system's certificates verify.
    void setTrustedCertificate(const QString &fingerprint) { m_trusted = fingerprint; }

    // Depth 0 or 1. A multistatus that cannot be read is a Protocol error.
    void propfind(const QUrl &url, int depth, const QByteArray &body, Callback done);
    void report(const QUrl &url, int depth, const QByteArray &body, Callback done);
    // With an ETag: If-Match; without: If-None-Match: * (only a new card).
    void put(const QUrl &url, const QByteArray &card, const QString &etag, Callback done);
    void remove(const QUrl &url, const QString &etag, Callback done);

    // Every request still running answers Cancelled.
    void cancelAll();
    int running() const { return int(m_running.size() + m_parsing.size()); }

    // Requests sent since construction; tests count what a sync transfers,
    // from any thread.
    int requestCount() const { return m_requestCount.load(); }

private:
    struct Request;
    struct Reading;
    struct Parsing;
    void send(Request request, int redirects);
    void drain(QNetworkReply *reply, const Request &request, int redirects, const std::shared_ptr<Reading> &reading);
    void finished(QNetworkReply *reply, const Request &request, int redirects, Reading &reading);
    void parse(DavReply reply, QByteArrayList body, Callback done);
    DavError deadlineError() const;

    QNetworkAccessManager *m_network;
    QByteArray m_authorization;
    bool m_allowPlainHttp = false;
    QString m_trusted;
    int m_timeoutMs = 30000;
    int m_requestDeadlineMs = 2 * 60 * 1000;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    qint64 m_deadlineMinutes = 0;
    std::atomic<int> m_requestCount{0};
    QList<std::pair<QPointer<QNetworkReply>, std::shared_ptr<Reading>>> m_running;
    std::vector<std::shared_ptr<Parsing>> m_parsing;
};

} // namespace carnetix
