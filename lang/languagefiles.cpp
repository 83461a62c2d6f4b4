#include "lang/languagefiles.h"

#include "core/comparetext.h"
#include "core/errors.h"
#include "core/filebytes.h"
#include "core/paths.h"
#include "core/programplaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace carnetix {

namespace {

const QString TlgSuffix = QStringLiteral(".tlg");

// The file names as they are in the folder; the file system gives them in
// no fixed order.
QStringList matchingNames(const QString &folder)
{
    const QStringList all = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList names;
    for (const QString &name : all)
        if (name.endsWith(TlgSuffix, Qt::CaseInsensitive))
            names << name;
    return names;
}

} // namespace

QStringList discoverLanguageFiles(const QString &programFolder)
{
    return discoverLanguageFiles(ProgramPlaces::portable(programFolder));
}

QStringList discoverLanguageFiles(const ProgramPlaces &places)
{
    QStringList paths;
    const QString programFolder = places.programFolder();
    const QString langFolder = places.ownPath(QStringLiteral("Lang"));
    // Only the Lang folder is searched: without one nothing is offered, not
    // the .tlg files of whatever folder happens to be current.
    if (!langFolder.isEmpty() && QFileInfo(langFolder).isDir()) {
        struct Match {
            QByteArray bytes;
            QString name;
        };
        std::vector<Match> matches;
        for (const QString &name : matchingNames(langFolder))
            matches.push_back({QFile::encodeName(name), name});
        std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
            const std::string_view x(a.bytes.constData(), std::size_t(a.bytes.size()));
            const std::string_view y(b.bytes.constData(), std::size_t(b.bytes.size()));
            const int order = CompareText(x, y);
            // Names that differ only in case still get a fixed order.
            return order != 0 ? order < 0 : x < y;
        });
        const QString base = QFileInfo(langFolder).absoluteFilePath() + QLatin1Char('/');
        for (const Match &m : matches) {
            if (paths.size() == MaxLanguageFiles)
                break;
            paths << base + m.name;
        }
    }
    // The external tools are found relative to the program folder.
    QDir::setCurrent(programFolder);
    return paths;
}

QString languageCaption(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.left(qMax(qsizetype(0), name.size() - 4));
}

TextLines loadLanguageFile(const QString &path)
{
    const ByteBuffer bytes = readRegularFile(path, MaxLanguageFileSize);
    if (bytes.size() > MaxLanguageFileSize)
        throw FileOpenError(path, QStringLiteral(" (larger than 1 MiB)"));
    return TextLines::fromBytes(std::string(viewOf(bytes)));
}

} // namespace carnetix
