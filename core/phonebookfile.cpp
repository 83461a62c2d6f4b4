#include "core/phonebookfile.h"

#include "core/fieldtext.h"
#include "core/numbers.h"
#include "core/phonelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace carnetix {

namespace {

constexpr char DataName[] = "zorbel.ini";
constexpr char AsideSuffix[] = ".unread";
constexpr char MarkerStars[] = " ******************************";

bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies through a temporary file and a rename, so a failed copy never leaves
// a half-written or missing backup behind.
bool copyReplacing(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    // Unbuffered: a write that fails (full disk, size limit) must be seen
    // here; a buffered one fails only at the flush inside commit, which does
    // not report it, and the half-written file would be renamed into place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(chunk.constData(), n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace

void readPhoneBook(const TextLines &lines, PhoneBookTarget &target)
{
    for (int line = BookLine::Left; line <= BookLine::FirstFilterColumn + 1; ++line)
        target.applyValue(line, toInteger(lines.at(std::size_t(line))));

    const std::string_view langText = lines.at(BookLine::LangIndex);
    const int langIndex = toInteger(langText);
    try {
        target.restoreLanguage(langIndex, langText);
    } catch (const Fault &fault) {
        // The entries must still reach the list, or the next save loses them.
        target.reportFault(fault);
    }

    const int count = toInteger(lines.at(BookLine::EntryCount));
    std::vector<TPhoneEntry> entries;
    if (count > 0) {
        // The count may promise far more than the file holds.
        const std::size_t present = lines.size() > std::size_t(BookLine::FirstEntry)
            ? (lines.size() - BookLine::FirstEntry) / BookLine::LinesPerEntry + 1
            : 1;
        entries.reserve(std::min(std::size_t(count), present));
        try {
            for (long long k = 0; k < count; ++k) {
                // An entry begins with its name: a file that ends after the
                // name keeps the row with empty fields, one that ends before
                // it adds no empty row.
                const long long first = BookLine::FirstEntry + 1 + BookLine::LinesPerEntry * k;
                const std::string_view name = lines.at(std::size_t(first));
                TPhoneEntry &entry = entries.emplace_back();
                entry.fields[FieldName] = name;
                for (int f = FieldPhone; f < FieldCount; ++f)
                    entry.fields[std::size_t(f)] = lines.at(std::size_t(first + f));
            }
        } catch (const ListIndexError &) {
            target.appendEntries(std::move(entries));
            throw;
        }
    }
    // Called also for no entries, so the target always hears where the list ends.
    target.appendEntries(std::move(entries));
    if (count <= 0 && lines.size() > std::size_t(BookLine::FirstEntry))
        target.entriesLeftUnread();
}

std::string phoneBookText(const PhoneBookState &state, const PhoneList &list)
{
    const int count = list.count();
    std::size_t size = 400;
    for (int k = 0; k < count; ++k) {
        size += 64;  // marker and line breaks
        for (const std::string &field : list.entry(k).fields)
            size += field.size();
    }
    std::string out;
    out.reserve(size);

    appendLine(out, BookHeader);
    const int values[] = {
        state.left, state.top, state.width, state.height,
        state.listColumnWidths[0], state.listColumnWidths[1], state.listColumnWidths[2],
        state.listColumnWidths[3], state.listColumnWidths[4], state.listColumnWidths[5],
        state.filterPaneWidth,
        state.filterColumnWidths[0], state.filterColumnWidths[1],
        state.langIndex,
    };
    for (int value : values)
        appendLine(out, integerText(value));
    for (int i = 0; i < BookLine::EmptyCount; ++i)
        appendLine(out, {});
    appendLine(out, EntryHeadingText);
    appendLine(out, integerText(count));

    for (int k = 0; k < count; ++k) {
        out += "Entry #";
        out += integerText(k + 1);
        appendLine(out, MarkerStars);
        for (const std::string &field : list.entry(k).fields)
            appendFieldLine(out, field);
    }
    return out;
}

PhoneBookFile::PhoneBookFile(QString programFolder)
    : m_folder(std::move(programFolder))
{
}

QString PhoneBookFile::dataPath() const
{
    QString folder = m_folder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty())
        return QString::fromLatin1(DataName);
    if (folder.endsWith(QLatin1Char('/')))
        return folder + QLatin1String(DataName);
    return folder + QLatin1Char('/') + QLatin1String(DataName);
}

QString PhoneBookFile::backupPath() const
{
    return dataPath() + QStringLiteral(".bak");
}

bool PhoneBookFile::exists() const
{
    return pathExists(dataPath());
}

bool PhoneBookFile::load(PhoneBookTarget &target) const
{
    if (!exists())
        return false;
    const TextLines lines = loadTextFile(dataPath());
    readPhoneBook(lines, target);
    return true;
}

void PhoneBookFile::save(const PhoneBookState &state, const PhoneList &list) const
{
    const std::string text = phoneBookText(state, list);
    const QString path = dataPath();
    if (exists())
        copyReplacing(path, backupPath());  // a failed backup does not stop the save
    saveTextFileAtomic(path, text);
}

QString PhoneBookFile::keepAside() const
{
    const QString path = dataPath();
    if (!exists())
        return {};
    const QString base = path + QLatin1String(AsideSuffix);
    QString aside = base;
    for (int n = 1; pathExists(aside); ++n)
        aside = base + QLatin1Char('.') + QString::number(n);

    if (copyReplacing(path, aside))
        return aside;
    if (QDir().rename(path, aside))
        return aside;
    throw FileCreateError(aside);
}

} // namespace carnetix
