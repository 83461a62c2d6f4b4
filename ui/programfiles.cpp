#include "ui/programfiles.h"

#include "sync/syncsettings.h"
#include "sync/syncstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace carnetix {

namespace {

bool isBookFile(const QString &book, const QString &target)
{
    if (book.isEmpty())
        return false;
    if (target == book || target == realFilePath(syncStatePath(book)) || target == realFilePath(syncSettingsPath(book)))
        return true;
    if (QFileInfo(target).absolutePath() != QFileInfo(book).absolutePath())
        return false;
    const QString name = QFileInfo(target).fileName();
    const QString own = QFileInfo(book).fileName();
    return name == own + QLatin1String(".bak") || name == own + QLatin1String(".lock")
           || name.startsWith(own + QLatin1String(".unread"));
}

} // namespace

QString realFilePath(const QString &path)
{
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    if (info.isSymLink())  // a link to a file not made yet
        return QFileInfo(info.symLinkTarget()).absoluteFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

bool isProgramFile(const QString &programFolder, const QString &bookPath, const QString &path)
{
    const QString target = realFilePath(path);
    if (target.isEmpty())
        return false;
    if (target == realFilePath(QCoreApplication::applicationFilePath()))
        return true;
    // The book's name (its folder's links followed) and, when it is a link,
    // the file it leads to.
    const QFileInfo named(bookPath);
    if (isBookFile(realFilePath(named.absolutePath()) + QLatin1Char('/') + named.fileName(), target)
        || isBookFile(realFilePath(bookPath), target))
        return true;
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    // The language folder is found without regard to case, so it is guarded so too.
    const QString relative = QDir(folder).relativeFilePath(target);
    return !relative.startsWith(QLatin1String("../"))
           && relative.section(QLatin1Char('/'), 0, 0).compare(QLatin1String("Lang"), Qt::CaseInsensitive) == 0;
}

} // namespace carnetix
