/*
 * Turns a book's sync settings into a small JSON file beside it and back. Loading reports no
 * error: a file that cannot be opened, is not JSON or carries another format number gives default
 * settings, under which sync is off. Saving and loading name each key separately, so a key added
 * to one has to be added to the other.
 */
#include "sync/syncsettings.h"

#include "core/atomicfile.h"
#include "core/textlines.h"
#include "sync/discovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace carnetix {

namespace {
// New keys are optional: a file without them reads as before they existed.
constexpr int Format = 1;
} // namespace

QString SyncSettings::passwordKey() const
{
    // Only the host of the server address counts, not its port or path: two address books of one
    // user on one host share a key.
    return user + QLatin1Char('@') + serverUrlOf(server).host();
}

QString syncSettingsPath(const QString &bookPath)
{
    const QFileInfo book(bookPath);
    // Only the last suffix goes: "my.book.ini" gives "my.book.syncsettings.json".
    return book.dir().filePath(book.completeBaseName() + QStringLiteral(".syncsettings.json"));
}

SyncSettings loadSyncSettings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not JSON gives an empty object, whose format reads as 0, so it ends here too.
    if (o.value(QStringLiteral("format")).toInt() != Format)
        return {};
    SyncSettings s;
    s.server = o.value(QStringLiteral("server")).toString();
    s.user = o.value(QStringLiteral("user")).toString();
    s.addressBook = o.value(QStringLiteral("addressBook")).toString();
    s.addressBookName = o.value(QStringLiteral("addressBookName")).toString();
    s.trustedCertificate = o.value(QStringLiteral("trustedCertificate")).toString();
    s.allowPlainHttp = o.value(QStringLiteral("allowPlainHttp")).toBool();
    s.automatic = o.value(QStringLiteral("automatic")).toBool();
    s.atClose = o.value(QStringLiteral("atClose")).toBool();
    // An edited file cannot push the interval out of range: -5 becomes 0, 5000 becomes 1440.
    s.everyMinutes = qBound(0, o.value(QStringLiteral("everyMinutes")).toInt(), MaxSyncMinutes);
    s.lastSync = QDateTime::fromString(o.value(QStringLiteral("lastSync")).toString(), Qt::ISODate);
    s.lastStatus = o.value(QStringLiteral("lastStatus")).toString();
    return s;
}

void saveSyncSettings(const QString &path, const SyncSettings &s, const QString &bookPath)
{
    // The time is written in UTC to whole seconds, so it names the same instant in any time zone
    // but loses its milliseconds. An invalid one becomes empty text, which loads as invalid again.
    const QJsonObject o{{QStringLiteral("format"), Format},
                        {QStringLiteral("server"), s.server},
                        {QStringLiteral("user"), s.user},
                        {QStringLiteral("addressBook"), s.addressBook},
                        {QStringLiteral("addressBookName"), s.addressBookName},
                        {QStringLiteral("trustedCertificate"), s.trustedCertificate},
                        {QStringLiteral("allowPlainHttp"), s.allowPlainHttp},
                        {QStringLiteral("automatic"), s.automatic},
                        {QStringLiteral("atClose"), s.atClose},
                        {QStringLiteral("everyMinutes"), s.everyMinutes},
                        {QStringLiteral("lastSync"), s.lastSync.isValid() ? s.lastSync.toUTC().toString(Qt::ISODate) : QString()},
                        {QStringLiteral("lastStatus"), s.lastStatus}};
    // As private as the book it belongs to.
    saveTextFileAtomic(path, QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString(), bookPath);
}

} // namespace carnetix
