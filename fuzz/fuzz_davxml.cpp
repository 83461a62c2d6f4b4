// The reader of the servers' multistatus bodies: any bytes give a result or
// a refusal, and what a body that was taken held, written again as a plain
// multistatus, reads back the same.
#include "sync/davxml.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamWriter>
#include <cstdint>
#include <cstdlib>

using namespace carnetix;
using namespace carnetix::dav;

namespace {

const QString Dav = QStringLiteral("DAV:");
const QString Card = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// Qt's writer puts a CR into text as it is, which a reader takes for a line
// break; a server that sent one wrote it as a reference, and so does this.
void writeText(QXmlStreamWriter &xml, const QString &ns, const QString &name, const QString &text)
{
    xml.writeStartElement(ns, name);
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(pieces[i]);
    }
    xml.writeEndElement();
}

void writeHref(QXmlStreamWriter &xml, const QString &ns, const QString &name, const QString &href)
{
    xml.writeStartElement(ns, name);
    writeText(xml, Dav, QStringLiteral("href"), href);
    xml.writeEndElement();
}

bool hasProps(const Resource &r)
{
    return !r.etag.isEmpty() || !r.displayName.isEmpty() || r.collection || r.addressBook || !r.principal.isEmpty()
           || !r.homeSet.isEmpty() || !r.addressData.isEmpty() || r.privilegesKnown;
}

QByteArray written(const MultiStatus &status)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(Dav, QStringLiteral("d"));
    xml.writeNamespace(Card, QStringLiteral("c"));
    xml.writeStartElement(Dav, QStringLiteral("multistatus"));
    for (const Resource &r : status.resources) {
        xml.writeStartElement(Dav, QStringLiteral("response"));
        writeText(xml, Dav, QStringLiteral("href"), r.href);
        // The properties come only from a successful propstat; a status of
        // 200 with properties needs no status of the response's own.
        if (r.status != 0 && !(r.status == 200 && hasProps(r)))
            writeText(xml, Dav, QStringLiteral("status"), QStringLiteral("HTTP/1.1 %1 X").arg(r.status));
        if (hasProps(r)) {
            xml.writeStartElement(Dav, QStringLiteral("propstat"));
            xml.writeStartElement(Dav, QStringLiteral("prop"));
            if (!r.etag.isEmpty())
                writeText(xml, Dav, QStringLiteral("getetag"), r.etag);
            if (!r.displayName.isEmpty())
                writeText(xml, Dav, QStringLiteral("displayname"), r.displayName);
            xml.writeStartElement(Dav, QStringLiteral("resourcetype"));
            if (r.collection)
                xml.writeEmptyElement(Dav, QStringLiteral("collection"));
            if (r.addressBook)
                xml.writeEmptyElement(Card, QStringLiteral("addressbook"));
            xml.writeEndElement();
            if (!r.principal.isEmpty())
                writeHref(xml, Dav, QStringLiteral("current-user-principal"), r.principal);
            if (!r.homeSet.isEmpty())
                writeHref(xml, Card, QStringLiteral("addressbook-home-set"), r.homeSet);
            if (r.privilegesKnown) {
                xml.writeStartElement(Dav, QStringLiteral("current-user-privilege-set"));
                xml.writeStartElement(Dav, QStringLiteral("privilege"));
                xml.writeEmptyElement(Dav, r.writable ? QStringLiteral("write") : QStringLiteral("read"));
                xml.writeEndElement();
                xml.writeEndElement();
            }
            if (!r.addressData.isEmpty())
                writeText(xml, Card, QStringLiteral("address-data"), QString::fromUtf8(r.addressData));
            xml.writeEndElement();
            writeText(xml, Dav, QStringLiteral("status"), QStringLiteral("HTTP/1.1 200 OK"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    if (!status.syncToken.isEmpty())
        writeText(xml, Dav, QStringLiteral("sync-token"), status.syncToken);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool same(const Resource &a, const Resource &b)
{
    return a.href == b.href && a.status == b.status && a.etag == b.etag && a.displayName == b.displayName
           && a.collection == b.collection && a.addressBook == b.addressBook && a.principal == b.principal
           && a.homeSet == b.homeSet && a.addressData == b.addressData && a.privilegesKnown == b.privilegesKnown
           && a.writable == b.writable;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = true;
    const MultiStatus status = parseMultiStatus(body, &ok);
    for (const Resource &r : status.resources)
        (void)hrefKey(r.href);
    if (!ok)
        return 0;

    bool againOk = false;
    const MultiStatus again = parseMultiStatus(written(status), &againOk);
    if (!againOk || again.syncToken != status.syncToken || again.resources.size() != status.resources.size())
        std::abort();
    for (std::size_t i = 0; i < status.resources.size(); ++i)
        if (!same(status.resources[i], again.resources[i]))
            std::abort();
    return 0;
}
