#include "core/programplaces.h"

#include "core/atomicfile.h"
#include "core/paths.h"
#include "core/phonebookfile.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace carnetix {

namespace {

bool isWritableFolder(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// bin/ of an installed prefix: the program's files are in share/carnetix,
// none beside it. Its folder is no place for a book even when root, or a
// user installing into ~/.local, can write it.
bool isInstalledLayout(const ProgramPlaces &places)
{
    return resolvePath(places.programFolder(), QStringLiteral("Lang")).isEmpty()
           && QFileInfo(places.sharedFolder()).isDir();
}

} // namespace

QString userDataFolder(const QProcessEnvironment &env)
{
    // Relative values are to be ignored.
    QString base = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        QString home = env.value(QStringLiteral("HOME"));
        if (home.isEmpty())
            home = QDir::homePath();
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/carnetix"));
}

ProgramPlaces ProgramPlaces::portable(const QString &programFolder)
{
    ProgramPlaces places;
    places.m_program = programFolder;
    places.m_book = programFolder;
    places.m_portable = true;
    return places;
}

ProgramPlaces ProgramPlaces::find(const QString &programFolder, const QProcessEnvironment &env)
{
    return choose(programFolder, isWritableFolder(programFolder), env);
}

ProgramPlaces ProgramPlaces::choose(const QString &programFolder, bool folderWritable, const QProcessEnvironment &env)
{
    ProgramPlaces places = portable(programFolder);
    // A book already beside the program stays where its user keeps it.
    if (PhoneBookFile(programFolder).exists())
        return places;
    if (folderWritable && !isInstalledLayout(places))
        return places;
    places.m_book = userDataFolder(env);
    places.m_portable = false;
    return places;
}

QString ProgramPlaces::bookPath() const
{
    return PhoneBookFile(m_book).dataPath();
}

QString ProgramPlaces::sharedFolder() const
{
    return QDir::cleanPath(QFileInfo(m_program).absoluteFilePath() + QStringLiteral("/../share/carnetix"));
}

QString ProgramPlaces::ownPath(const QString &windowsPath, const QString &from) const
{
    const QString beside = resolvePath(from.isEmpty() ? m_program : from, windowsPath);
    return beside.isEmpty() ? resolvePath(sharedFolder(), windowsPath) : beside;
}

void ProgramPlaces::makeBookFolder() const
{
    // A folder already there (a link the user made, say) is left as it is.
    const QFileInfo folder(m_book);
    if (m_portable || folder.exists() || folder.isSymLink())
        return;
    checkPrivateFolder(m_book, bookPath());
}

} // namespace carnetix
