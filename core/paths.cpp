/*
 * Walks down from the folder one component at a time, trying the name as written first and listing
 * the directory only when that fails.
 */
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

namespace carnetix {

QString resolvePath(const QString &folder, const QString &windowsPath)
{
    // Without the dot, an empty folder would make the first step "/Lang", at the root.
    QString current = folder.isEmpty() ? QStringLiteral(".") : folder;
    // Dropping empty parts keeps "\Lang" under the folder too.
    const QStringList parts = QString(windowsPath).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact) || part == QLatin1String("..")) {
            current = exact;
            continue;
        }
        const QStringList names = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                          | QDir::NoDotAndDotDot);
        QString found;
        for (const QString &name : names)
            if (name.compare(part, Qt::CaseInsensitive) == 0) {
                found = name;
                break;
            }
        if (found.isEmpty())
            return {};
        current += QLatin1Char('/') + found;
    }
    // A ".." is taken unchecked and the listing can name a dangling link, so the end may still not
    // exist.
    return QFileInfo::exists(current) ? current : QString();
}

} // namespace carnetix
