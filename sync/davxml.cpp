/*
 * Turns the bytes of a multistatus answer into a MultiStatus and writes the XML bodies of
 * requests. Reading takes two passes: withXmlControlsCleaned() rewrites what the XML reader would
 * refuse, then parseMultiStatus() walks the elements and hands each response down through
 * readResponse() to readProp(). One QXmlStreamReader is shared all the way down, and each helper
 * has to leave it at the end of the element it was given, or the loops above lose their place.
 * Writing goes through document(), which sets up the namespaces for the body functions. hrefKey()
 * makes the hrefs of answers comparable.
 */
#include "sync/davxml.h"

#include "core/fieldtext.h"
#include "io/contactread.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>
#include <functional>
#include <string_view>

namespace carnetix::dav {

namespace {

const QString DavNs = QStringLiteral("DAV:");
const QString CardNs = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// "HTTP/1.1 404 Not Found" -> 404
int statusOf(const QString &line)
{
    // The code is the second word. A line with fewer words, or a second word that is no number,
    // gives 0, which readResponse() takes as no status.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// Compares the namespace, not the prefix, so <D:href> and <href xmlns="DAV:"> both match.
bool isDav(const QXmlStreamReader &xml, QStringView name)
{
    return xml.namespaceUri() == DavNs && xml.name() == name;
}

// The text of the first <href> inside the current element.
QString hrefInside(QXmlStreamReader &xml)
{
    QString href;
    // Runs to the end of the enclosing element even once an href is found, so that the caller's
    // loop goes on with the next sibling.
    while (xml.readNextStartElement()) {
        if (href.isEmpty() && isDav(xml, u"href"))
            href = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return href;
}

// A card larger than an imported entry may be stops the reading.
void refuseLargeCard(QXmlStreamReader &xml, bool *cardTooLarge)
{
    *cardTooLarge = true;
    // The raised error makes readNextStartElement() return false in every loop up to
    // parseMultiStatus(); the flag is what tells this stop from malformed XML there.
    xml.raiseError(QStringLiteral("card too large"));
}

void readProp(QXmlStreamReader &xml, Resource &into, bool *cardTooLarge)
{
    while (xml.readNextStartElement()) {
        if (isDav(xml, u"getetag")) {
            into.etag = xml.readElementText().trimmed();
        } else if (isDav(xml, u"displayname")) {
            into.displayName = xml.readElementText().trimmed();
        } else if (isDav(xml, u"resourcetype")) {
            while (xml.readNextStartElement()) {
                into.collection = into.collection || isDav(xml, u"collection");
                into.addressBook = into.addressBook || (xml.namespaceUri() == CardNs && xml.name() == u"addressbook");
                // Moves past the end of the child. Without it the next readNextStartElement()
                // would meet that end and leave the loop before the other types are read.
                xml.skipCurrentElement();
            }
        } else if (isDav(xml, u"current-user-principal")) {
            into.principal = hrefInside(xml);
        } else if (xml.namespaceUri() == CardNs && xml.name() == u"addressbook-home-set") {
            into.homeSet = hrefInside(xml);
        } else if (isDav(xml, u"current-user-privilege-set")) {
            // Set even when the list turns out empty: the privileges are then known, and writing
            // is not among them.
            into.privilegesKnown = true;
            // <privilege><write/></privilege>; "all" and "write-content" include it.
            while (xml.readNextStartElement()) {
                if (isDav(xml, u"privilege"))
                    while (xml.readNextStartElement()) {
                        into.writable = into.writable || isDav(xml, u"write") || isDav(xml, u"all")
                                        || isDav(xml, u"write-content");
                        xml.skipCurrentElement();
                    }
                else
                    xml.skipCurrentElement();
            }
        } else if (xml.namespaceUri() == CardNs && xml.name() == u"address-data") {
            const QString text = xml.readElementText();
            // UTF-8 never takes fewer bytes than UTF-16 has units, so a text too long here is
            // refused without converting it. The exact check follows: a card of "é" alone has two
            // bytes for each unit and can pass this one and fail that one.
            if (text.size() > MaxImportedEntryBytes)
                return refuseLargeCard(xml, cardTooLarge);
            into.addressData = text.toUtf8();
            if (into.addressData.size() > MaxImportedEntryBytes)
                return refuseLargeCard(xml, cardTooLarge);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// What a successful propstat holds adds to what earlier ones held.
void addProps(Resource &into, Resource &&props)
{
    // Empty values never erase earlier ones: an etag from one successful propstat survives a
    // second one that holds only the displayname.
    if (!props.etag.isEmpty())
        into.etag = std::move(props.etag);
    if (!props.displayName.isEmpty())
        into.displayName = std::move(props.displayName);
    into.collection = into.collection || props.collection;
    into.addressBook = into.addressBook || props.addressBook;
    if (!props.principal.isEmpty())
        into.principal = std::move(props.principal);
    if (!props.homeSet.isEmpty())
        into.homeSet = std::move(props.homeSet);
    if (!props.addressData.isEmpty())
        into.addressData = std::move(props.addressData);
    // Replaced rather than combined with "or": the last successful propstat that lists privileges
    // decides.
    if (props.privilegesKnown) {
        into.privilegesKnown = true;
        into.writable = props.writable;
    }
}

Resource readResponse(QXmlStreamReader &xml, bool *cardTooLarge)
{
    Resource r;
    int ownStatus = 0, firstStatus = 0;
    bool succeeded = false;
    while (xml.readNextStartElement()) {
        // Only the first href that is not empty counts; later ones fall through to the last branch
        // and are skipped.
        if (isDav(xml, u"href") && r.href.isEmpty()) {
            r.href = xml.readElementText().trimmed();
        } else if (isDav(xml, u"status")) {
            ownStatus = statusOf(xml.readElementText());
        } else if (isDav(xml, u"propstat")) {
            int status = 0;
            // Collected apart from r because the status usually follows the prop: whether these
            // properties count is known only at the end of the propstat.
            Resource props;
            while (xml.readNextStartElement()) {
                if (isDav(xml, u"status"))
                    status = statusOf(xml.readElementText());
                else if (isDav(xml, u"prop"))
                    readProp(xml, props, cardTooLarge);
                else
                    xml.skipCurrentElement();
            }
            if (firstStatus == 0)
                firstStatus = status;
            if (status / 100 == 2) {
                succeeded = true;
                addProps(r, std::move(props));
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // The response's own status wins. Without one, propstats of 404 and 200 give 200, a lone 404
    // gives 404, and no status at all leaves 0.
    r.status = ownStatus != 0 ? ownStatus : succeeded ? 200 : firstStatus;
    return r;
}

QByteArray document(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Declared before any element is open, so both prefixes land on the root element that body()
    // writes.
    xml.writeNamespace(DavNs, QStringLiteral("d"));
    xml.writeNamespace(CardNs, QStringLiteral("c"));
    // Runs before document() returns, so callers may capture their arguments by reference.
    body(xml);
    xml.writeEndDocument();
    return out;
}

void writeProps(QXmlStreamWriter &xml, std::initializer_list<std::pair<const QString *, const char *>> props)
{
    // The properties are written as empty elements: a request names what it wants, the answer
    // carries the values.
    xml.writeStartElement(DavNs, QStringLiteral("prop"));
    for (const auto &[ns, name] : props)
        xml.writeEmptyElement(*ns, QString::fromLatin1(name));
    xml.writeEndElement();
}

} // namespace

Parsed parseMultiStatus(QByteArray body, MultiStatus *out)
{
    *out = MultiStatus();
    // Has to come before the reader sees the body: one raw control character in one card's note
    // would otherwise make the whole answer malformed.
    body = withXmlControlsCleaned(std::move(body));
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !isDav(xml, u"multistatus"))
        return Parsed::Malformed;
    bool cardTooLarge = false;
    while (xml.readNextStartElement()) {
        if (isDav(xml, u"response")) {
            // Checked before the response is read: exactly MaxResponses are accepted, and the next
            // one empties the result.
            if (qsizetype(out->resources.size()) >= MaxResponses) {
                *out = MultiStatus();
                return Parsed::TooManyResponses;
            }
            out->resources.push_back(readResponse(xml, &cardTooLarge));
        } else if (isDav(xml, u"sync-token")) {
            out->syncToken = xml.readElementText().trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop ends the same way at </multistatus> and on an error, so the error is asked for
    // here. A body cut short counts as one, and no partial list is handed out: a caller could take
    // the absent cards for deleted ones.
    if (cardTooLarge || xml.hasError())
        *out = MultiStatus();
    // The flag is tested first because refuseLargeCard() also raises a reader error, which would
    // read as Malformed.
    return cardTooLarge ? Parsed::CardTooLarge : xml.hasError() ? Parsed::Malformed : Parsed::Ok;
}

MultiStatus parseMultiStatus(const QByteArray &xml, bool *ok)
{
    MultiStatus out;
    *ok = parseMultiStatus(xml, &out) == Parsed::Ok;
    return out;
}

namespace {

// XML 1.0 carries no character below U+0020 but TAB, LF and CR.
constexpr bool isRefusedControl(char32_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// What the import's field gate makes of each refused control character.
const std::array<QByteArray, 0x20> &controlReplacements()
{
    // Built once, on first use; C++ makes that initialisation thread-safe, which matters as
    // answers are parsed on worker threads. The entries for TAB, LF and CR stay empty, so look up
    // a character only after isRefusedControl() accepted it.
    static const std::array<QByteArray, 0x20> table = [] {
        std::array<QByteArray, 0x20> t;
        for (char16_t c = 0; c < 0x20; ++c)
            if (isRefusedControl(c))
                t[c] = cleanFieldText(QStringView(&c, 1)).toUtf8();
        return t;
    }();
    return table;
}

// Bytes below 0x20 are never part of a longer UTF-8 sequence.
void appendCleaned(QByteArray &out, std::string_view bytes)
{
    std::size_t run = 0;  // the start of the bytes kept as they are
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!isRefusedControl(uchar(bytes[i])))
            continue;
        // Kept bytes are copied in runs. For "ab", U+0001, "cd" this appends "ab" at i = 2, then
        // the replacement, and run becomes 3; the append after the loop adds "cd".
        out.append(bytes.data() + run, qsizetype(i - run));
        out += controlReplacements()[uchar(bytes[i])];
        run = i + 1;
    }
    out.append(bytes.data() + run, qsizetype(bytes.size() - run));
}

// "&#1;" or "&#x0B;" at the front of the text: its value and length, or
// {-1, 0} when it is not a whole character reference.
std::pair<qint64, std::size_t> characterReference(std::string_view text)
{
    if (text.size() < 4 || text[0] != '&' || text[1] != '#')
        return {-1, 0};
    const bool hex = text[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    qint64 value = 0;
    const std::size_t first = i;
    // At most ten digits are read, so even hexadecimal values stay below 2^40 and cannot overflow.
    // "&#x0B;" starts at i = 3, reads 0 and B, stops at ';' with i = 5 and returns {11, 6}.
    for (; i < text.size() && i - first < 10; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (i == first || i >= text.size() || text[i] != ';')
        return {-1, 0};
    return {value, i + 1};
}

} // namespace

// Works on bytes, relying on markup and control characters being single bytes, as in UTF-8. After
// the early returns, one pass copies the body piece by piece, choosing by what stands at the
// current position.
QByteArray withXmlControlsCleaned(QByteArray xml)
{
    // UTF-16 has a zero in most characters; it is read as sent.
    if (xml.size() >= 2
        && (xml[0] == '\0' || xml[1] == '\0' || (uchar(xml[0]) == 0xFE && uchar(xml[1]) == 0xFF)
            || (uchar(xml[0]) == 0xFF && uchar(xml[1]) == 0xFE)))
        return xml;
    const std::string_view all(xml.constData(), std::size_t(xml.size()));
    // Most answers hold nothing to clean: no copy for them.
    bool clean = all.find("&#") == std::string_view::npos;
    // Any "&#" already rules out the shortcut, even a harmless "&#233;", since only the full pass
    // looks at its value.
    for (std::size_t i = 0; clean && i < all.size(); ++i)
        clean = !isRefusedControl(uchar(all[i]));
    if (clean)
        return xml;

    QByteArray out;
    out.reserve(xml.size());
    // All input before this position has been handled, and each branch below moves it forward by
    // at least one byte.
    std::size_t at = 0;
    // Sections whose text is not markup: only raw characters are cleaned.
    auto copySection = [&](std::string_view closing) {
        const std::size_t end = all.find(closing, at);
        // A section that is never closed runs to the end of the body; the XML reader then reports
        // it.
        const std::size_t to = end == std::string_view::npos ? all.size() : end + closing.size();
        appendCleaned(out, all.substr(at, to - at));
        at = to;
    };
    while (at < all.size()) {
        const std::string_view rest = all.substr(at);
        // Tested before references: inside CDATA "&#1;" is five-letter-style plain text, not a
        // character, and has to stay as written.
        if (rest.starts_with("<![CDATA[")) {
            copySection("]]>");
        } else if (rest.starts_with("<!--")) {
            copySection("-->");
        } else if (rest.starts_with("&#")) {
            const auto [value, length] = characterReference(rest);
            // Not a whole reference: only the '&' is copied, and the next round takes the '#' as
            // ordinary text. The XML reader judges the result.
            if (length == 0) {
                out += '&';
                ++at;
                continue;
            }
            // The range is checked on the 64-bit value before the cast: 0x100000001 cut to 32 bits
            // would pass for U+0001.
            if (value < 0x20 && isRefusedControl(char32_t(value)))
                out += controlReplacements()[std::size_t(value)];
            else if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF)
                out += "\xEF\xBF\xBD";  // U+FFFD
            else
                out += rest.substr(0, length);
            at += length;
        } else {
            // The search starts one past the current byte, which may itself be '<' or '&' (a tag,
            // "&amp;"), so the loop always advances. With nothing found, npos is capped to the
            // end.
            const std::size_t next = std::min(all.find_first_of("<&", at + 1), all.size());
            appendCleaned(out, all.substr(at, next - at));
            at = next;
        }
    }
    return out;
}

QString hrefKey(const QString &href)
{
    // Most hrefs are plain absolute paths already; a listing has thousands.
    const bool plainPath = href.startsWith(QLatin1Char('/')) && !href.startsWith(QLatin1String("//"))
        && !href.contains(QLatin1Char('%')) && !href.contains(QLatin1Char('?')) && !href.contains(QLatin1Char('#'));
    // "//host/a.vcf" names a host and has to go through QUrl, which drops it; a query or fragment
    // goes the same way. The key is decoded, so use it for comparing and not as an href to send.
    return plainPath ? href : QUrl(href).path(QUrl::FullyDecoded);
}

QByteArray discoveryBody()
{
    // Discovery sends this one body both to probe a single URL and to list a home set, so it asks
    // for what either step reads.
    return document([](QXmlStreamWriter &xml) {
        xml.writeStartElement(DavNs, QStringLiteral("propfind"));
        writeProps(xml, {{&DavNs, "current-user-principal"}, {&DavNs, "resourcetype"},
                         {&DavNs, "displayname"}, {&CardNs, "addressbook-home-set"}});
        xml.writeEndElement();
    });
}

QByteArray etagsBody()
{
    return document([](QXmlStreamWriter &xml) {
        xml.writeStartElement(DavNs, QStringLiteral("propfind"));
        writeProps(xml, {{&DavNs, "getetag"}, {&DavNs, "resourcetype"}});
        xml.writeEndElement();
    });
}

QByteArray privilegesBody()
{
    return document([](QXmlStreamWriter &xml) {
        xml.writeStartElement(DavNs, QStringLiteral("propfind"));
        writeProps(xml, {{&DavNs, "current-user-privilege-set"}});
        xml.writeEndElement();
    });
}

QByteArray syncCollectionBody(const QString &token)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(DavNs, QStringLiteral("sync-collection"));
        // An empty token still writes the element; in WebDAV sync that asks for the whole
        // collection.
        xml.writeTextElement(DavNs, QStringLiteral("sync-token"), token);
        xml.writeTextElement(DavNs, QStringLiteral("sync-level"), QStringLiteral("1"));
        writeProps(xml, {{&DavNs, "getetag"}});
        xml.writeEndElement();
    });
}

QByteArray multigetBody(const QStringList &hrefs)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(CardNs, QStringLiteral("addressbook-multiget"));
        writeProps(xml, {{&DavNs, "getetag"}, {&CardNs, "address-data"}});
        // The writer escapes XML characters but does not percent-encode, so pass hrefs as the
        // server wrote them, not keys from hrefKey(): "/a%20b.vcf" would become "/a b.vcf".
        for (const QString &href : hrefs)
            xml.writeTextElement(DavNs, QStringLiteral("href"), href);
        xml.writeEndElement();
    });
}

} // namespace carnetix::dav
