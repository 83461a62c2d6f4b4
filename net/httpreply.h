#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QByteArrayView>

namespace carnetix {

// A failed HTTP request; the message says what went wrong.
class HttpError : public Fault {
public:
    enum Kind { BadUrl, HostNotFound, Refused, Broken, Aborted, TooLarge, NotHttp, Busy, WriteFailed };
    HttpError(Kind kind, const QString &message) : Fault(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Reads one reply as it arrives in pieces: the status line and header are
// kept aside, the body bytes are handed back. No sockets, so it can be fed
// anything.
class HttpReplyParser {
public:
    // A header that does not end within this many bytes fails the reply.
    static constexpr qsizetype MaxHeaderSize = 64 * 1024;

    // Returns the body bytes among data. Throws HttpError for a reply that is
    // not HTTP or whose header is too large.
    QByteArray feed(QByteArrayView data);

    bool headerDone() const { return m_headerDone; }
    // Status code of the status line; -1 when it has none.
    int status() const { return m_status; }
    // Content-Length, 0 when the reply has none or it is not a number.
    qint64 total() const { return m_total; }
    // Body bytes handed back so far.
    qint64 received() const { return m_received; }

    // A Content-Length value: decimal digits with blanks around; anything
    // else (a sign, letters, an overflow) is no length, 0.
    static qint64 parseContentLength(QByteArrayView value);

private:
    void parseHeader(QByteArrayView header);

    QByteArray m_header;
    bool m_headerDone = false;
    int m_status = -1;
    qint64 m_total = 0;
    qint64 m_received = 0;
};

} // namespace carnetix
