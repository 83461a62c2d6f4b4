#pragma once
// The XML that WebDAV and CardDAV servers answer with, and the bodies of the
// requests sync sends.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace carnetix::dav {

// One <response> of a multistatus, with the properties of its successful
// <propstat>.
struct Resource {
    QString href;     // as the server wrote it
    int status = 0;   // the response's own status, else 200 when a propstat succeeded
    QString etag;
    QString displayName;
    bool collection = false;
    bool addressBook = false;
    QString principal;  // current-user-principal
    QString homeSet;    // addressbook-home-set
    QByteArray addressData;
    // current-user-privilege-set: whether it was given, and whether it lets
    // the user change the collection's cards.
    bool privilegesKnown = false;
    bool writable = false;
};

struct MultiStatus {
    std::vector<Resource> resources;
    QString syncToken;
};

// Past these a server's answer is refused, so that one answer cannot fill
// the memory or hold the sync for long: the bytes of a multistatus and the
// responses it holds. One card may hold what the import takes for one entry
// (MaxImportedEntryBytes).
inline constexpr qsizetype MaxMultiStatusBytes = 16 * 1024 * 1024;
inline constexpr qsizetype MaxResponses = 100000;

enum class Parsed { Ok, Malformed, TooManyResponses, CardTooLarge };

// Throws nothing. Control characters that XML cannot carry (a card's note
// may hold them) are read as the import reads them from a file; anything
// else that is not a multistatus is Malformed. Stops at the limits above.
Parsed parseMultiStatus(QByteArray xml, MultiStatus *out);
// *ok is false for a body that is not a multistatus or passes a limit.
MultiStatus parseMultiStatus(const QByteArray &xml, bool *ok);

// The body with each control character that XML 1.0 cannot carry, raw or
// as a character reference, written as the import's field gate writes it;
// a reference to another character XML refuses becomes U+FFFD. UTF-16
// bodies are left as they are.
QByteArray withXmlControlsCleaned(QByteArray xml);

// The path of an href, decoded, so that two spellings of one card compare
// equal ("/a%40b.vcf" and "/a@b.vcf", or a full URL).
QString hrefKey(const QString &href);

QByteArray discoveryBody();   // PROPFIND: principal, home set, type, name
QByteArray etagsBody();       // PROPFIND: getetag, resourcetype
QByteArray privilegesBody();  // PROPFIND: current-user-privilege-set
QByteArray syncCollectionBody(const QString &token);
QByteArray multigetBody(const QStringList &hrefs);

} // namespace carnetix::dav
