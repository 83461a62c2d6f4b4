#include "net/httpreply.h"

#include <limits>

namespace carnetix {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (isBlank(v.front()) || v.front() == '\r'))
        v = v.sliced(1);
    while (!v.isEmpty() && (isBlank(v.back()) || v.back() == '\r'))
        v.chop(1);
    return v;
}

} // namespace

qint64 HttpReplyParser::parseContentLength(QByteArrayView value)
{
    value = trimmed(value);
    if (value.isEmpty())
        return 0;
    qint64 n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return 0;
        if (n > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

QByteArray HttpReplyParser::feed(QByteArrayView data)
{
    if (m_headerDone) {
        m_received += data.size();
        return data.toByteArray();
    }
    const qsizetype before = m_header.size();
    m_header.append(data);
    // The reply must start as HTTP does; checked as soon as the bytes are there.
    static constexpr QByteArrayView prefix("HTTP/");
    const qsizetype n = std::min(m_header.size(), prefix.size());
    if (QByteArrayView(m_header).first(n).compare(prefix.first(n), Qt::CaseInsensitive) != 0)
        throw HttpError(HttpError::NotHttp, QStringLiteral("The server's reply is not HTTP"));

    // The header ends at an empty line; a lone LF is accepted as a line end.
    qsizetype from = std::max<qsizetype>(0, before - 3);
    qsizetype end = -1;
    qsizetype bodyStart = -1;
    for (qsizetype i = from; i < m_header.size(); ++i) {
        if (m_header[i] != '\n')
            continue;
        if (i + 1 < m_header.size() && m_header[i + 1] == '\n') {
            end = i + 1;
            bodyStart = i + 2;
            break;
        }
        if (i + 2 < m_header.size() && m_header[i + 1] == '\r' && m_header[i + 2] == '\n') {
            end = i + 1;
            bodyStart = i + 3;
            break;
        }
    }
    if (end < 0) {
        // A last CR may begin the empty line after a header of exactly the
        // limit; it counts once the next byte shows what it is.
        const qsizetype headerSoFar = m_header.size() - (m_header.endsWith('\r') ? 1 : 0);
        if (headerSoFar > MaxHeaderSize)
            throw HttpError(HttpError::TooLarge, QStringLiteral("The reply's header is too large"));
        return {};
    }
    if (end > MaxHeaderSize)
        throw HttpError(HttpError::TooLarge, QStringLiteral("The reply's header is too large"));
    QByteArray body = m_header.mid(bodyStart);
    m_header.truncate(end);
    parseHeader(m_header);
    m_headerDone = true;
    m_received = body.size();
    return body;
}

void HttpReplyParser::parseHeader(QByteArrayView header)
{
    qsizetype lineStart = 0;
    bool first = true;
    while (lineStart < header.size()) {
        qsizetype lineEnd = header.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = header.size();
        const QByteArrayView line = trimmed(header.sliced(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (first) {
            first = false;
            // "HTTP/1.x 200 OK": the code is the second word, three digits.
            const qsizetype space = line.indexOf(' ');
            if (space > 0) {
                const QByteArrayView rest = trimmed(line.sliced(space + 1));
                if (rest.size() >= 3 && std::all_of(rest.begin(), rest.begin() + 3,
                                                    [](char c) { return c >= '0' && c <= '9'; })
                    && (rest.size() == 3 || isBlank(rest[3])))
                    m_status = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
            }
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        if (trimmed(line.first(colon)).compare("Content-Length", Qt::CaseInsensitive) == 0) {
            m_total = parseContentLength(line.sliced(colon + 1));
            break;
        }
    }
}

} // namespace carnetix
