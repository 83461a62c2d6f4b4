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
constexpr int Format = 1;
} // namespace

QString SyncSettings::passwordKey() const
{
    return user + QLatin1Char('@') + serverUrlOf(server).host();
}

QString syncSettingsPath(const QString &bookPath)
{
    const QFileInfo book(bookPath);
    return book.dir().filePath(book.completeBaseName() + QStringLiteral(".syncsettings.json"));
}

SyncSettings loadSyncSettings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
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
    return s;
}

void saveSyncSettings(const QString &path, const SyncSettings &s)
{
    const QJsonObject o{{QStringLiteral("format"), Format},
                        {QStringLiteral("server"), s.server},
                        {QStringLiteral("user"), s.user},
                        {QStringLiteral("addressBook"), s.addressBook},
                        {QStringLiteral("addressBookName"), s.addressBookName},
                        {QStringLiteral("trustedCertificate"), s.trustedCertificate},
                        {QStringLiteral("allowPlainHttp"), s.allowPlainHttp},
                        {QStringLiteral("automatic"), s.automatic}};
    saveTextFileAtomic(path, QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString());
}

} // namespace carnetix
