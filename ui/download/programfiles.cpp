#include "ui/download/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace carnetix {

namespace {

// The real path of a file that may not exist yet: its folder resolved, and
// the file itself when it is a link to another.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

bool isProgramFile(const QString &programFolder, const QString &path)
{
    const QString target = realPath(path);
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty())
        return false;
    if (target == realPath(QCoreApplication::applicationFilePath()))
        return true;
    const QString name = QFileInfo(target).fileName();
    const QString parent = QFileInfo(target).absolutePath();
    if (parent == folder) {
        return name == QLatin1String("zorbel.ini") || name == QLatin1String("zorbel.ini.bak")
               || name == QLatin1String("zorbel.ini.lock")
               || name.startsWith(QLatin1String("zorbel.ini.unread"));
    }
    // The language folder is found without regard to case, so it is guarded so too.
    const QString relative = QDir(folder).relativeFilePath(target);
    return relative.section(QLatin1Char('/'), 0, 0).compare(QLatin1String("Lang"), Qt::CaseInsensitive) == 0;
}

} // namespace carnetix
