/*
 * Writes the book's text to a new file and keeps a small text note, one path per line, of the
 * files written for that book. Saving ends by noting the new path, and noting and forgetting both
 * read the old list, change it and rewrite the whole note. Nothing is cached: the note on disk is
 * the only record, so another instance made for the same book path and folder sees the same list.
 */
#include "core/rescuefile.h"

#include "core/errors.h"
#include "core/phonebookfile.h"
#include "core/atomicfile.h"
#include "core/textlines.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace carnetix {

RescueFile::RescueFile(const QString &bookPath, const QString &folder)
    : m_book(QFileInfo(bookPath).absoluteFilePath())
    , m_folder(folder)
{
    // Every copy of the program (a portable folder each) shares the data
    // folder: the book's path tells their files apart.
    m_key = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(m_book), QCryptographicHash::Sha1).toHex().left(12));
}

QString RescueFile::folder() const
{
    return m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_folder;
}

QString RescueFile::notePath() const
{
    return folder() + QStringLiteral("/rescued-") + m_key + QStringLiteral(".txt");
}

QString RescueFile::save(const PhoneBookState &state, const PhoneList &list) const
{
    const QString base = folder() + QStringLiteral("/zorbel-") + m_key + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Without a folder the name would start at the root, so stop before touching the disk.
    if (folder().isEmpty())
        throw FileCreateError(base + QStringLiteral(".ini"));
    // The copy of the book is as private as the book.
    checkPrivateFolder(folder(), base + QStringLiteral(".ini"));
    QString path = base + QStringLiteral(".ini");
    // Two saves within one second get the same base, so the second becomes base.1.ini, the next
    // base.2.ini. A dangling link counts as taken too, though exists() says false for it.
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = base + QLatin1Char('.') + QString::number(n) + QStringLiteral(".ini");
    saveTextFileAtomic(path, phoneBookText(state, list), m_book);
    note(path);
    return path;
}

void RescueFile::note(const QString &path) const
{
    if (folder().isEmpty())
        throw FileCreateError(notePath());
    checkPrivateFolder(folder(), notePath());
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = noted();
    // Noting a path again moves it to the end: A, B with A noted again becomes B, A.
    paths.removeAll(absolute);
    paths << absolute;
    writeNote(paths);
}

QStringList RescueFile::noted() const
{
    QFile note(notePath());
    if (!note.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    // The note ends in a line feed, so the last piece is empty and skipped.
    for (const QByteArray &line : note.readAll().split('\n'))
        if (!line.isEmpty() && QFileInfo::exists(QFile::decodeName(line)))
            paths << QFile::decodeName(line);
    return paths;
}

void RescueFile::forget(const QString &path) const
{
    // The match is by exact text, so path should be in the absolute form that noted() returns.
    QStringList paths = noted();
    paths.removeAll(path);
    writeNote(paths);
}

void RescueFile::writeNote(const QStringList &paths) const
{
    if (paths.isEmpty()) {
        QFile::remove(notePath());
        return;
    }
    std::string text;
    for (const QString &p : paths)
        text += QFile::encodeName(p).toStdString() + '\n';
    saveTextFileAtomic(notePath(), text, m_book);
}

} // namespace carnetix
