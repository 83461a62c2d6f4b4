#include "sync/davxml.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace carnetix::dav {

namespace {

const QString DavNs = QStringLiteral("DAV:");
const QString CardNs = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// "HTTP/1.1 404 Not Found" -> 404
int statusOf(const QString &line)
{
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

bool isDav(const QXmlStreamReader &xml, QStringView name)
{
    return xml.namespaceUri() == DavNs && xml.name() == name;
}

// The text of the first <href> inside the current element.
QString hrefInside(QXmlStreamReader &xml)
{
    QString href;
    while (xml.readNextStartElement()) {
        if (href.isEmpty() && isDav(xml, u"href"))
            href = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return href;
}

void readProp(QXmlStreamReader &xml, Resource &into)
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
                xml.skipCurrentElement();
            }
        } else if (isDav(xml, u"current-user-principal")) {
            into.principal = hrefInside(xml);
        } else if (xml.namespaceUri() == CardNs && xml.name() == u"addressbook-home-set") {
            into.homeSet = hrefInside(xml);
        } else if (isDav(xml, u"current-user-privilege-set")) {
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
            into.addressData = xml.readElementText().toUtf8();
        } else {
            xml.skipCurrentElement();
        }
    }
}

// What a successful propstat holds adds to what earlier ones held.
void addProps(Resource &into, Resource &&props)
{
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
    if (props.privilegesKnown) {
        into.privilegesKnown = true;
        into.writable = props.writable;
    }
}

Resource readResponse(QXmlStreamReader &xml)
{
    Resource r;
    int ownStatus = 0, firstStatus = 0;
    bool succeeded = false;
    while (xml.readNextStartElement()) {
        if (isDav(xml, u"href") && r.href.isEmpty()) {
            r.href = xml.readElementText().trimmed();
        } else if (isDav(xml, u"status")) {
            ownStatus = statusOf(xml.readElementText());
        } else if (isDav(xml, u"propstat")) {
            int status = 0;
            Resource props;
            while (xml.readNextStartElement()) {
                if (isDav(xml, u"status"))
                    status = statusOf(xml.readElementText());
                else if (isDav(xml, u"prop"))
                    readProp(xml, props);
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
    r.status = ownStatus != 0 ? ownStatus : succeeded ? 200 : firstStatus;
    return r;
}

QByteArray document(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(DavNs, QStringLiteral("d"));
    xml.writeNamespace(CardNs, QStringLiteral("c"));
    body(xml);
    xml.writeEndDocument();
    return out;
}

void writeProps(QXmlStreamWriter &xml, std::initializer_list<std::pair<const QString *, const char *>> props)
{
    xml.writeStartElement(DavNs, QStringLiteral("prop"));
    for (const auto &[ns, name] : props)
        xml.writeEmptyElement(*ns, QString::fromLatin1(name));
    xml.writeEndElement();
}

} // namespace

MultiStatus parseMultiStatus(const QByteArray &body, bool *ok)
{
    MultiStatus out;
    QXmlStreamReader xml(body);
    *ok = false;
    if (!xml.readNextStartElement() || !isDav(xml, u"multistatus"))
        return out;
    while (xml.readNextStartElement()) {
        if (isDav(xml, u"response"))
            out.resources.push_back(readResponse(xml));
        else if (isDav(xml, u"sync-token"))
            out.syncToken = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    *ok = !xml.hasError();
    return out;
}

QString hrefKey(const QString &href)
{
    // Most hrefs are plain absolute paths already; a listing has thousands.
    const bool plainPath = href.startsWith(QLatin1Char('/')) && !href.startsWith(QLatin1String("//"))
        && !href.contains(QLatin1Char('%')) && !href.contains(QLatin1Char('?')) && !href.contains(QLatin1Char('#'));
    return plainPath ? href : QUrl(href).path(QUrl::FullyDecoded);
}

QByteArray discoveryBody()
{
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
        for (const QString &href : hrefs)
            xml.writeTextElement(DavNs, QStringLiteral("href"), href);
        xml.writeEndElement();
    });
}

} // namespace carnetix::dav
