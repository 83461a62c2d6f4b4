#include "net/httpclient.h"

#include "net/downloadfile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QUrl>

#include <exception>

namespace carnetix {

struct HttpClient::Request {
    QEventLoop loop;
    QTcpSocket socket;
    HttpReplyParser parser;
    // The target's temporary file, renamed over it only when the download
    // is complete; dropped on any failure.
    DownloadFile *file = nullptr;
    bool finished = false;
    bool aborted = false;
    std::exception_ptr error;

    void finish()
    {
        finished = true;
        loop.quit();
    }
    void fail(std::exception_ptr e)
    {
        if (!error)
            error = e;
        finish();
    }
};

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
{
}

HttpClient::~HttpClient()
{
    Abort();
}

QByteArray HttpClient::get(const QString &url)
{
    QByteArray body;
    run(url, nullptr, &body);
    return body;
}

void HttpClient::getToFile(const QString &url, const QString &path)
{
    DownloadFile target(path);
    run(url, &target, nullptr);
}

void HttpClient::getToFile(const QString &url, DownloadFile &target)
{
    run(url, &target, nullptr);
}

void HttpClient::Abort()
{
    if (!m_request)
        return;
    m_request->aborted = true;
    m_request->finish();
}

void HttpClient::run(const QString &urlText, DownloadFile *target, QByteArray *text)
{
    if (m_request)
        throw HttpError(HttpError::Busy, QStringLiteral("A request is already running"));

    const QUrl url(urlText.trimmed(), QUrl::StrictMode);
    const QString host = url.host(QUrl::FullyEncoded);
    const int port = url.port(80);
    if (urlText.trimmed().isEmpty() || !url.isValid()
        || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || host.isEmpty()
        || port <= 0)
        throw HttpError(HttpError::BadUrl, QStringLiteral("Bad URL '") + urlText + QLatin1Char('\''));
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray hostHeader = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host).toLatin1();
    if (port != 80)
        hostHeader += ':' + QByteArray::number(port);
    const QByteArray requestBytes = "GET " + path + " HTTP/1.0\r\nHost: " + hostHeader
        + "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    const bool isName = QHostAddress(host).isNull();

    m_total = 0;
    m_received = 0;
    // Whatever ends the request before the rename leaves no temporary file.
    const auto dropTemporary = qScopeGuard([target] {
        if (target)
            target->discard();
    });
    Request request;
    m_request = &request;
    QTcpSocket &socket = request.socket;
    QPointer<HttpClient> self(this);

    // Takes what has arrived: the header aside, the body into the text or the file.
    auto readAvailable = [&] {
        while (!request.finished && socket.bytesAvailable() > 0) {
            const QByteArray data = socket.read(64 * 1024);
            try {
                const bool hadHeader = request.parser.headerDone();
                const QByteArray body = request.parser.feed(data);
                if (!request.parser.headerDone())
                    continue;
                if (!hadHeader) {
                    m_total = request.parser.total();
                    m_received = 0;
                    if (target) {
                        target->create();
                        request.file = target;
                    }
                }
                if (body.isEmpty())
                    continue;
                if (target) {
                    if (!request.file->write(body.constData(), std::size_t(body.size())))
                        throw HttpError(HttpError::WriteFailed,
                                        QStringLiteral("Cannot write file ") + target->path());
                } else {
                    if (text->size() + body.size() > MaxTextBody)
                        throw HttpError(HttpError::TooLarge, QStringLiteral("update file too large"));
                    text->append(body);
                }
                m_received = request.parser.received();
            } catch (...) {
                request.fail(std::current_exception());
                return;
            }
            emit packet(m_total, m_received);
            if (!self)
                return;
        }
    };

    connect(&socket, &QAbstractSocket::hostFound, &request.loop, [&] {
        if (isName)
            emit hostResolved();
    });
    connect(&socket, &QAbstractSocket::connected, &request.loop, [&] {
        socket.write(requestBytes);
        emit connected();
    });
    connect(&socket, &QIODevice::readyRead, &request.loop, readAvailable);
    auto closed = [&] {
        readAvailable();
        request.finish();
    };
    connect(&socket, &QAbstractSocket::disconnected, &request.loop, closed);
    connect(&socket, &QAbstractSocket::errorOccurred, &request.loop,
            [&](QAbstractSocket::SocketError code) {
                if (request.finished)
                    return;
                switch (code) {
                case QAbstractSocket::RemoteHostClosedError:
                    closed();
                    return;
                case QAbstractSocket::HostNotFoundError:
                    request.fail(std::make_exception_ptr(HttpError(
                        HttpError::HostNotFound, QStringLiteral("Host not found: ") + host)));
                    return;
                case QAbstractSocket::ConnectionRefusedError:
                    request.fail(std::make_exception_ptr(HttpError(
                        HttpError::Refused, QStringLiteral("Connection refused by ") + host)));
                    return;
                default:
                    request.fail(std::make_exception_ptr(HttpError(
                        HttpError::Broken, QStringLiteral("Connection to ") + host
                                               + QStringLiteral(" failed: ") + socket.errorString())));
                    return;
                }
            });

    auto cleanup = [&] {
        socket.disconnect();
        socket.abort();
        if (self)
            m_request = nullptr;
    };
    socket.connectToHost(host, static_cast<quint16>(port));
    if (!request.finished)
        request.loop.exec();
    // The loop also ends when the application quits: the request is given up.
    if (!request.finished)
        request.aborted = true;
    cleanup();

    if (request.aborted)
        throw HttpError(HttpError::Aborted, QStringLiteral("Transfer aborted by the user"));
    if (request.error)
        std::rethrow_exception(request.error);
    if (!request.parser.headerDone())
        throw HttpError(HttpError::Broken,
                        QStringLiteral("The connection to ") + host + QStringLiteral(" closed before the reply"));
    // A body shorter than announced was cut off, not finished.
    if (request.parser.total() > 0 && request.parser.received() < request.parser.total())
        throw HttpError(HttpError::Broken, QStringLiteral("The connection to ") + host
                                               + QStringLiteral(" broke after ")
                                               + QString::number(request.parser.received())
                                               + QStringLiteral(" of ")
                                               + QString::number(request.parser.total())
                                               + QStringLiteral(" bytes"));
    if (request.file && !request.file->commit())
        throw HttpError(HttpError::WriteFailed, QStringLiteral("Cannot write file ") + target->path());
}

} // namespace carnetix
