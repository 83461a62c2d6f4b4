/*
 * Turns LDIF text into lists of attributes. Records::next() gathers a record by asking line() for
 * one logical line at a time; line() joins folded physical lines and drops comments, and
 * parseAttribute() splits the result into name, options and decoded value. Both Records methods
 * advance the same m_lines, so line() leaves the separating blank line unread for next() to skip.
 * looksLikeLdif() walks its own PhysicalLines and joins no folds.
 */
#include "io/ldifrecords.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>

namespace carnetix::ldif {

namespace {

bool isBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast matters: tolower() on a negative char is undefined, and bytes from 0x80 up are
    // negative where char is signed.
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ';' || c == '.' || c == '_';
}

// Text has few control characters besides line breaks and tabs; a photo
// or a certificate is full of them.
bool looksBinary(std::string_view bytes)
{
    std::size_t controls = 0;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            return true;
        controls += u < 0x20 && u != '\r' && u != '\n' && u != '\t';
    }
    // More than a tenth: of 100 bytes, 10 controls still pass as text and 11 do not.
    return controls * 10 > bytes.size();
}

} // namespace

// A rejected line leaves out untouched. "cn;lang-de:: QW5h" gives the name "cn" and the value
// "Ana".
bool parseAttribute(std::string_view line, Attribute &out)
{
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    const std::string_view description = line.substr(0, colon);
    if (!std::all_of(description.begin(), description.end(), isNameChar))
        return false;
    const std::size_t semicolon = description.find(';');
    out.name = std::string(description.substr(0, semicolon));
    out.key = lower(out.name);
    // The part searched keeps its leading semicolon, so the first option matches too; the npos
    // test comes first because substr() would throw.
    out.binary = semicolon != std::string_view::npos && lower(description.substr(semicolon)).find(";binary") != std::string::npos;
    out.url = false;
    std::string_view rest = line.substr(colon + 1);
    const char kind = rest.empty() ? '\0' : rest.front();
    if (kind == ':' || kind == '<')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (kind == '<') {
        out.url = true;
        out.value.clear();
    } else if (kind == ':') {
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray(rest.data(), qsizetype(rest.size())),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        // Bad base64 gives an empty value marked binary, not a rejected line.
        out.value = decoded ? decoded.decoded.toStdString() : std::string();
        out.binary = out.binary || !decoded || looksBinary(out.value);
    } else {
        out.value = std::string(rest);
    }
    return true;
}

bool Records::line(std::string &out)
{
    for (;;) {
        if (m_lines.atEnd() || isBlank(m_lines.peek()))
            return false;
        const std::string_view first = m_lines.take();
        const bool comment = first.front() == '#';
        if (!comment)
            out.assign(first);
        // A line that begins with one blank goes on the one before, a
        // comment's too.
        while (!m_lines.atEnd() && !m_lines.peek().empty() && m_lines.peek().front() == ' ') {
            // A line of spaces met here is a continuation, not the end of the record.
            const std::string_view more = m_lines.take();
            if (!comment)
                out.append(more.substr(1));
        }
        if (!comment)
            return true;
    }
}

bool Records::next(std::vector<Attribute> &record, std::size_t keepBytes, std::size_t *dropped)
{
    record.clear();
    std::string text;
    Attribute attribute;
    std::size_t kept = 0;
    for (;;) {
        while (!m_lines.atEnd() && isBlank(m_lines.peek()))
            m_lines.take();
        if (m_lines.atEnd())
            return false;
        while (line(text)) {
            if (!parseAttribute(text, attribute))
                continue;
            // "version: 1" stands before the first record, on its own or
            // as the first line of it.
            if (m_first && record.empty() && attribute.key == "version")
                continue;
            // A dropped value adds nothing to kept, so a later, smaller one can still fit: with
            // keepBytes 100 and 90 kept, a value of 20 bytes is dropped and a following one of 5
            // stays. dropped must point to a counter.
            if (kept + attribute.value.size() > keepBytes && attribute.key != "objectclass") {
                ++*dropped;
                continue;
            }
            kept += attribute.value.size();
            record.push_back(std::move(attribute));
            attribute = Attribute();
        }
        // Cleared even when the block gave no attributes: after a version line on its own, the
        // loop goes on to the first real record.
        m_first = false;
        if (!record.empty())
            return true;
    }
}

bool looksLikeLdif(std::string_view bytes)
{
    constexpr std::size_t firstBytes = 16 * 1024;
    constexpr int firstLines = 200;
    vcard::PhysicalLines lines(bytes.substr(0, firstBytes));
    bool versionSeen = false;
    for (int i = 0; i < firstLines && !lines.atEnd(); ++i) {
        const std::string_view line = lines.take();
        if (isBlank(line) || line.front() == '#' || line.front() == ' ')
            continue;  // blank, a comment, or a comment's continuation
        Attribute a;
        if (!parseAttribute(line, a))
            return false;
        if (a.key == "version" && !versionSeen) {
            versionSeen = true;
            continue;
        }
        return a.key == "dn";
    }
    return false;
}

} // namespace carnetix::ldif
