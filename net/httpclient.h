#pragma once

#include "net/httpreply.h"

#include <QObject>
#include <QString>

namespace carnetix {

class DownloadFile;

// HTTP/1.0 GET of an http://host[:port]/path URL. A request waits in a nested
// event loop, so the windows, the timers and the menus keep working and
// handlers can be re-entered while it runs. One request at a time; no time
// limit. Every failure throws a Fault (HttpError, or FileCreateError for the
// target file).
class HttpClient : public QObject {
    Q_OBJECT

public:
    // The update file is a few lines; an endless body must not eat the memory.
    static constexpr qint64 MaxTextBody = 1024 * 1024;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Text mode: returns the whole body.
    QByteArray get(const QString &url);
    // File mode: the body goes into path. Each piece is written as it
    // arrives to a temporary file beside path, which replaces path only when
    // the body is complete; after a failure or an abort nothing is left and
    // an old file of that name is untouched. A link at path is replaced,
    // never written through.
    void getToFile(const QString &url, const QString &path);
    // The same into a target whose folder was opened (and checked) before.
    void getToFile(const QString &url, DownloadFile &target);

    // Ends the running request with an error; no effect on a later one.
    void Abort();
    bool busy() const { return m_request != nullptr; }

    // Of the running or the last reply: Content-Length (0 without) and the
    // body bytes received so far.
    qint64 total() const { return m_total; }
    qint64 received() const { return m_received; }

signals:
    void hostResolved();
    void connected();
    // After each piece of the body has been stored and counted.
    void packet(qint64 total, qint64 received);

private:
    struct Request;
    void run(const QString &url, DownloadFile *file, QByteArray *text);

    Request *m_request = nullptr;
    qint64 m_total = 0;
    qint64 m_received = 0;
};

} // namespace carnetix
