#include "core/phonebookfile.h"

#include "core/atomicfile.h"
#include "core/fieldtext.h"
#include "core/filebytes.h"
#include "core/linescanner.h"
#include "core/numbers.h"
#include "core/phonelist.h"
#include "core/prefetch.h"
#include "core/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carnetix {

namespace {

constexpr char DataName[] = "zorbel.ini";
constexpr char AsideSuffix[] = ".unread";

bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies through a temporary file made beside the target and a rename, so a
// failed copy never leaves a half-written or missing copy behind, and a link
// standing at the target's name is replaced, never written through.
bool copyReplacing(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    try {
        AtomicFile out(to, AtomicFile::Links::Replace);
        // The copy has the rights of the file it copies.
        struct stat source;
        if (::fstat(in.handle(), &source) == 0)
            ::fchmod(out.handle(), source.st_mode & 0777);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n < 0)
                return false;
            if (n == 0)
                break;
            out.write(std::string_view(chunk.constData(), std::size_t(n)));
        }
        out.commit();
        return true;
    } catch (const FileCreateError &) {
        return false;
    }
}

} // namespace

void readPhoneBook(ByteBuffer bytes, PhoneBookTarget &target)
{
    // A NUL ends the text.
    if (const void *nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size()))
        bytes.resizeUninitialized(std::size_t(static_cast<const char *>(nul) - bytes.data()));
    LineScanner lines(bytes.data(), bytes.size());

    // The lines before the entries, kept as views until the entries begin.
    std::array<std::string_view, BookLine::FirstEntry> head;
    std::size_t scanned = 0;
    const auto line = [&](std::size_t index) {
        std::size_t start = 0;
        std::size_t length = 0;
        for (; scanned <= index; ++scanned) {
            if (!lines.next(start, length))
                throw ListIndexError(static_cast<long long>(index));
            head[scanned] = std::string_view(bytes.data() + start, length);
        }
        return head[index];
    };

    if (target.readsWindowValues()) {
        for (int l = BookLine::Left; l <= BookLine::FirstFilterColumn + 1; ++l)
            target.applyValue(l, toInteger(line(std::size_t(l))));

        const std::string_view langText = line(BookLine::LangIndex);
        const int langIndex = toInteger(langText);
        try {
            target.restoreLanguage(langIndex, langText);
        } catch (const Fault &fault) {
            // The entries must still reach the list, or the next save loses them.
            target.reportFault(fault);
        }
    }

    const int count = toInteger(line(BookLine::EntryCount));
    // Each entry's six field lines move down over the breaks and markers
    // before them, so the file's bytes become the store with no copy.
    EntryRows rows;
    std::size_t written = 0;
    const auto handOver = [&] {
        bytes.resizeUninitialized(written);
        bytes.shrinkToFit();
        target.appendEntries(EntryStore(std::move(bytes), std::move(rows)));
    };
    if (count > 0) {
        char *const data = bytes.data();
        try {
            std::size_t start = 0;
            std::size_t length = 0;
            for (long long k = 0; k < count; ++k) {
                // An entry begins with its name: a file that ends after the
                // name keeps the row with empty fields, one that ends before
                // it adds no empty row.
                const long long first = BookLine::FirstEntry + 1 + BookLine::LinesPerEntry * k;
                if (!lines.next(start, length) || !lines.next(start, length))
                    throw ListIndexError(first);
                rows.push_back(EntryRow{written, {}, 0, 0});
                EntryRow &row = rows.back();
                for (int f = FieldName;; ++f) {
                    if (length)
                        std::memmove(data + written, data + start, length);
                    row.size[f] = std::uint32_t(length);
                    written += length;
                    if (f == FieldCount - 1)
                        break;
                    if (!lines.next(start, length)) {
                        row.head = EntryStore::headOf(std::string_view(data + row.at, row.size[0]));
                        throw ListIndexError(first + f + 1);
                    }
                }
                row.head = EntryStore::headOf(std::string_view(data + row.at, row.size[0]));
            }
        } catch (const ListIndexError &) {
            handOver();
            throw;
        }
        handOver();
        return;
    }
    // Called also for no entries, so the target always hears where the list ends.
    std::size_t start = 0;
    std::size_t length = 0;
    const bool more = lines.next(start, length);
    target.appendEntries(EntryStore());
    if (more)
        target.entriesLeftUnread();
}

// The header line is decoration that a hand-edited file may change, so a
// book is known by its structure: in the text before any NUL (as the reader
// takes it), lines 1..14 (window values, language) and 30 (the count) follow
// the file's number rules, all but one of them at most, so that a damaged
// book is still taken for one; and line 29 is "[Num entry]" or line 31 (the
// first marker) begins with "Entry #", as the writer makes them. Every book
// the writer makes passes; a CSV or a vCard has neither fourteen numbers on
// its lines 1..14 nor one of those two lines in its place.
bool looksLikePhoneBook(std::string_view bytes)
{
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    PlainLineScanner lines(bytes.data(), bytes.size());
    int notNumbers = 0;
    bool markedAsWritten = false;
    std::size_t start = 0;
    std::size_t length = 0;
    for (int index = 0; index <= BookLine::FirstEntry; ++index) {
        const bool present = lines.next(start, length);
        const std::string_view text = present ? bytes.substr(start, length) : std::string_view();
        const bool numberLine = (index >= BookLine::Left && index <= BookLine::LangIndex) || index == BookLine::EntryCount;
        if (numberLine && (!present || !parseInteger(text)) && ++notNumbers > 1)
            return false;
        if (index == BookLine::EntryHeading)
            markedAsWritten = present && text == EntryHeadingText;
        else if (index == BookLine::FirstEntry)
            markedAsWritten = markedAsWritten || (present && text.starts_with(EntryMarkerText));
    }
    return markedAsWritten;
}

namespace {

// Most fields are a few bytes long, where a call of memcpy costs more than
// the copy, and a loop whose length follows the field's mispredicts on
// every row. Copies the first 32 bytes whatever the size, so a field of up
// to 32 bytes (most of them) takes no branch that depends on its size, then
// 16 at a time; reads and writes up to CopiedPast bytes past the end, so
// both sides need that room. Returns whether the bytes copied hold a CR, LF
// or NUL, which the file must not get.
constexpr std::size_t CopiedPast = 31;
static_assert(ByteBuffer::Slack >= CopiedPast, "the store's slack covers what a field's copy reads past it");

inline bool copyInBlocks(char *to, const char *from, std::size_t size)
{
#if defined(__SSE2__)
    const auto copy16 = [&](std::size_t i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), v);
        return linescan::breakBits(v) | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
    };
    const std::uint64_t within = (std::uint64_t(1) << std::min<std::size_t>(size, 32)) - 1;
    std::uint64_t found = (copy16(0) | std::uint64_t(copy16(16)) << 16) & within;
    for (std::size_t i = 32; i < size; i += 16) {
        unsigned hits = copy16(i);
        if (size - i < 16)
            hits &= (1u << (size - i)) - 1;
        found |= hits;
    }
    return found != 0;
#else
    if (size)
        std::memcpy(to, from, size);
    return true;  // the blanking pass then looks at every byte
#endif
}

// The marker line of each entry ("Entry #12 ****...\r\n"), its number
// counted up in its digits in place. The line ends at a fixed place and
// grows to the left, and the buffer has room past its end, so a caller may
// copy it as one block of LineRoom bytes whatever its length.
class MarkerLine {
public:
    static constexpr std::size_t LineRoom = 64;

    MarkerLine()
    {
        std::memset(m_text, 0, sizeof m_text);
        std::memcpy(m_text + DigitsEnd, Tail.data(), Tail.size());
        m_first = DigitsEnd - 1;
        m_text[m_first] = '0';
        std::memcpy(m_text + m_first - Marker.size(), Marker.data(), Marker.size());
    }

    // The next entry's line; its text stays readable LineRoom bytes on.
    std::string_view next()
    {
        std::size_t i = DigitsEnd;
        while (i > m_first && m_text[i - 1] == '9')
            m_text[--i] = '0';
        if (i == m_first) {
            // All nines: one digit more in front, and the marker moves left.
            if (m_first == DigitsEnd - MaxDigits)
                throw std::length_error("too many entries");  // not reached: a list holds fewer rows
            m_text[--m_first] = '0';
            std::memcpy(m_text + m_first - Marker.size(), Marker.data(), Marker.size());
        }
        ++m_text[i - 1];
        const std::size_t start = m_first - Marker.size();
        return std::string_view(m_text + start, DigitsEnd + Tail.size() - start);
    }

    static constexpr std::string_view Marker = EntryMarkerText;
    static constexpr std::string_view Tail = " ******************************\r\n";

private:
    static constexpr std::size_t MaxDigits = 19;
    static constexpr std::size_t DigitsEnd = Marker.size() + MaxDigits;
    static_assert(Marker.size() + MaxDigits + Tail.size() <= LineRoom);

    char m_text[DigitsEnd + Tail.size() + LineRoom];
    std::size_t m_first;
};

// Everything before the first entry's marker.
std::string bookHead(const PhoneBookState &state, std::size_t count)
{
    std::string head;
    appendLine(head, BookHeader);
    for (int line = BookLine::Left; line <= BookLine::LangIndex; ++line)
        appendLine(head, integerText(state.at(line)));
    for (int i = 0; i < BookLine::EmptyCount; ++i)
        appendLine(head, {});
    appendLine(head, EntryHeadingText);
    appendLine(head, integerText(int(count)));
    return head;
}

// Hands the file's text to write() in pieces of about a megabyte, so a
// large book needs no second copy of itself in memory; every piece but the
// last is whole pages.
template <typename Write>
void writePhoneBook(const PhoneBookState &state, const PhoneList &list, Write write)
{
    constexpr std::size_t Piece = 1 << 20;
    constexpr std::size_t PageSize = 4096;
    const EntryStore &store = list.store();
    const std::size_t count = store.count();
    const std::string head = bookHead(state, count);

    ByteBuffer out;
    out.reserve(Piece + 4096);
    out.append(head.data(), head.size());

    // The entries, the bulk of the file, go straight into the piece.
    // The marker line and six line breaks at the most, and room for the
    // last field's copy to run over.
    const std::size_t linesRoom = MarkerLine::LineRoom + 2 * FieldCount + CopiedPast;
    // A store of empty rows only may hold no block at all; the copies read
    // a field's first bytes whatever its size.
    static const char noBytes[CopiedPast + 1] = {};
    const char *const bytes = store.bytes() ? store.bytes() : noBytes;
    const EntryRows &rows = store.rows();
    MarkerLine marker;
    // A sorted list's rows lie all over the store: ask for them early, a
    // row's fields often spanning two cache lines.
    visitPrefetching<2>(count, [&](std::size_t k) { return bytes + rows[k].at; }, [&](std::size_t k) {
        const EntryRow &row = rows[k];
        const std::size_t at = out.size();
        out.resizeUninitialized(at + row.length() + linesRoom);
        char *p = out.data() + at;
        const std::string_view line = marker.next();
        std::memcpy(p, line.data(), MarkerLine::LineRoom);  // a fixed size: no call of memcpy
        p += line.size();
        // The store's slack makes the copy's look past a row's end safe.
        const char *field = bytes + row.at;
        for (const std::uint32_t size : row.size) {
            if (copyInBlocks(p, field, size))
                blankLineBreaks(p, size);
            p += size;
            field += size;
            *p++ = '\r';
            *p++ = '\n';
        }
        out.resizeUninitialized(std::size_t(p - out.data()));
        if (out.size() >= Piece) {
            // Whole pages only: a page of a file written over that a write
            // left half done would be read from the disk first.
            const std::size_t whole = out.size() & ~(PageSize - 1);
            write(std::string_view(out.data(), whole));
            out.erase(0, whole);
        }
    });
    write(viewOf(out));
}

// Makes the backup a second name of the old file's bytes: the save replaces
// the file by a rename, so those bytes stay as they are. Under a temporary
// name first, so an old backup is replaced whole or not at all.
bool linkBackup(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const QByteArray temporary = takeUniqueName(target + '.', [&](const QByteArray &candidate) {
        return ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (temporary.isEmpty())
        return false;
    const bool renamed = ::rename(temporary.constData(), target.constData()) == 0;
    // A rename onto another name of the same file (a save that failed after
    // its backup) succeeds and leaves both names: the temporary one goes.
    ::unlink(temporary.constData());
    return renamed;
}

// A book that belongs to someone else (saved by root, say) stays theirs
// where the system allows it; elsewhere it becomes the saver's, as before.
void keepOwner(const QString &path, int temporaryFd)
{
    struct stat old;
    if (temporaryFd < 0 || ::stat(QFile::encodeName(path).constData(), &old) != 0)
        return;
    [[maybe_unused]] const int ignored = ::fchown(temporaryFd, old.st_uid, old.st_gid);
}

} // namespace

std::string phoneBookText(const PhoneBookState &state, const PhoneList &list)
{
    std::string text;
    writePhoneBook(state, list, [&](std::string_view piece) { text += piece; });
    return text;
}

int &PhoneBookState::at(int line)
{
    namespace B = BookLine;
    if (line >= B::FirstListColumn && line < B::FirstListColumn + FieldCount)
        return listColumnWidths[std::size_t(line - B::FirstListColumn)];
    if (line >= B::FirstFilterColumn && line < B::FirstFilterColumn + 2)
        return filterColumnWidths[std::size_t(line - B::FirstFilterColumn)];
    switch (line) {
    case B::Left: return left;
    case B::Top: return top;
    case B::Width: return width;
    case B::Height: return height;
    case B::FilterPaneWidth: return filterPaneWidth;
    case B::LangIndex: return langIndex;
    default: throw ListIndexError(line);
    }
}

std::size_t phoneBookSize(const PhoneBookState &state, const PhoneList &list)
{
    const EntryStore &store = list.store();
    const std::size_t count = store.count();
    // Each marker line but its number, and a CR LF after each field.
    constexpr std::size_t MarkerAndBreaks = MarkerLine::Marker.size() + MarkerLine::Tail.size() + 2 * FieldCount;
    std::size_t size = bookHead(state, count).size() + count * MarkerAndBreaks;
    // The numbers' digits: every number has one, those from 10 on two, ...
    for (std::size_t from = 1; from <= count; from *= 10)
        size += count - from + 1;
    for (const EntryRow &row : store.rows())
        size += row.length();
    return size;
}

PhoneBookState designedState()
{
    PhoneBookState state;
    state.left = DesignLeft;
    state.top = DesignTop;
    state.width = DesignClientWidth;
    state.height = DesignClientHeight;
    for (int field = 0; field < FieldCount; ++field)
        state.listColumnWidths[std::size_t(field)] = fieldInfo(field).designWidth;
    state.filterPaneWidth = DesignFilterPaneWidth;
    state.filterColumnWidths = {DesignFilterPaneWidth - DesignFilterPhoneWidth, DesignFilterPhoneWidth};
    return state;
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
    readPhoneBook(readWholeFile(dataPath()), target);
    return true;
}

bool PhoneBookFile::save(const PhoneBookState &state, const PhoneList &list) const
{
    const QString path = dataPath();
    // A failed backup does not stop the save; the caller says so.
    bool backedUp = true;
    SpareFile spare;
    if (exists()) {
        // The backup this save replaces takes the new bytes.
        spare = SpareFile::keep(backupPath(), path);
        backedUp = linkBackup(path, backupPath()) || copyReplacing(path, backupPath());
    }

    AtomicFile file(path, std::move(spare));
    keepOwner(path, file.handle());
    writePhoneBook(state, list, [&](std::string_view piece) { file.write(piece); });
    file.commit();
    return backedUp;
}

bool PhoneBookFile::folderTakesNewFiles() const
{
    const QString book = QFileInfo(dataPath()).canonicalFilePath();
    const QString folder = QFileInfo(book.isEmpty() ? dataPath() : book).absolutePath();
    QByteArray probe = QFile::encodeName(folder) + "/.zorbel-probe.XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

namespace {

// What follows "zorbel.ini." in a name a save gives its temporary file:
// random letters and digits (mkstemp's six, or a number in base 36).
bool isTemporarySuffix(QStringView suffix)
{
    if (suffix.isEmpty() || suffix.size() > 7 || suffix == u"bak" || suffix == u"lock" || suffix == u"unread")
        return false;
    return std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

bool removeIfOnlyOurs(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened, named;
    // The name must still be the file checked.
    const bool ours = isOnlyOurs(fd) && ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
                      && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino
                      && ::unlink(path.constData()) == 0;
    ::close(fd);
    return ours;
}

} // namespace

int PhoneBookFile::removeLeftovers() const
{
    // Beside the book, and beside the file it links to, where saves write.
    QList<QFileInfo> books{QFileInfo(dataPath())};
    if (books.front().isSymLink() && books.front().exists())
        books.append(QFileInfo(books.front().canonicalFilePath()));
    int removed = 0;
    for (const QFileInfo &book : books) {
        const QDir folder = book.absoluteDir();
        for (const QString &name : folder.entryList({book.fileName() + QStringLiteral(".*")},
                                                    QDir::Files | QDir::Hidden | QDir::System)) {
            QStringView suffix = QStringView(name).mid(book.fileName().size() + 1);
            if (suffix.startsWith(u"bak."))
                suffix = suffix.mid(4);
            if (isTemporarySuffix(suffix) && removeIfOnlyOurs(QFile::encodeName(folder.filePath(name))))
                ++removed;
        }
    }
    return removed;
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
    errno = 0;
    if (QDir().rename(path, aside))
        return aside;
    throw FileCreateError::fromErrno(aside, errno);
}

} // namespace carnetix
