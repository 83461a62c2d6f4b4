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

// Throws nothing; *ok is false for a body that is not a multistatus.
MultiStatus parseMultiStatus(const QByteArray &xml, bool *ok);

// The path of an href, decoded, so that two spellings of one card compare
// equal ("/a%40b.vcf" and "/a@b.vcf", or a full URL).
QString hrefKey(const QString &href);

QByteArray discoveryBody();   // PROPFIND: principal, home set, type, name
QByteArray etagsBody();       // PROPFIND: getetag, resourcetype
QByteArray privilegesBody();  // PROPFIND: current-user-privilege-set
QByteArray syncCollectionBody(const QString &token);
QByteArray multigetBody(const QStringList &hrefs);

} // namespace carnetix::dav
