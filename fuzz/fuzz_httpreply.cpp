// The HTTP reply parser fed in pieces of sizes the fuzzer chooses. Whatever
// the cut, the outcome must be the one of the whole reply fed at once.
#include "net/httpreply.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace carnetix;

namespace {

struct Outcome {
    bool failed = false;
    HttpError::Kind kind = HttpError::Broken;
    bool headerDone = false;
    int status = -1;
    qint64 total = 0;
    qint64 received = 0;
    QByteArray body;

    bool operator==(const Outcome &o) const
    {
        return failed == o.failed && (!failed || kind == o.kind) && headerDone == o.headerDone
               && status == o.status && total == o.total && received == o.received && body == o.body;
    }
};

Outcome run(QByteArrayView reply, const std::uint8_t *cuts, std::size_t cutCount)
{
    Outcome out;
    HttpReplyParser parser;
    qsizetype at = 0;
    std::size_t c = 0;
    try {
        while (at < reply.size()) {
            // A cut byte below 128 is a piece of 1..128 bytes, above it one of
            // 512 to 64 KiB; after the last cut the rest comes in one piece.
            qsizetype piece = reply.size() - at;
            if (c < cutCount) {
                const int b = cuts[c++];
                piece = b < 128 ? b + 1 : (b - 127) * 512;
            }
            const qsizetype n = std::min(piece, reply.size() - at);
            out.body += parser.feed(reply.sliced(at, n));
            at += n;
        }
    } catch (const HttpError &e) {
        out.failed = true;
        out.kind = e.kind();
    }
    out.headerDone = parser.headerDone();
    out.status = parser.status();
    out.total = parser.total();
    out.received = parser.received();
    if (!out.failed && out.received != out.body.size())
        std::abort();
    if (out.status != -1 && (out.status < 0 || out.status > 999))
        std::abort();
    if (out.total < 0)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

// Input: one byte n, then n cut sizes, one byte p, then the reply. A p other
// than 0 pads the header with a line that brings it near the 64 KiB limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t cutCount = std::min<std::size_t>(data[0], size - 2);
    const std::uint8_t *cuts = data + 1;
    const std::uint8_t pad = data[1 + cutCount];
    QByteArray reply(reinterpret_cast<const char *>(data + 2 + cutCount), qsizetype(size - 2 - cutCount));
    if (pad != 0) {
        const QByteArray line = "X-Pad: " + QByteArray(HttpReplyParser::MaxHeaderSize - 600 + 4 * pad, 'a') + "\r\n";
        const qsizetype firstBreak = reply.indexOf('\n');
        reply.insert(firstBreak < 0 ? reply.size() : firstBreak + 1, line);
    }
    const Outcome pieces = run(reply, cuts, cutCount);
    const Outcome whole = run(reply, nullptr, 0);
    // However the reply is cut, the outcome is the same.
    if (!(pieces == whole))
        std::abort();
    return 0;
}
