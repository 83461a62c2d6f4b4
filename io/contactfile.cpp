#include "io/contactfile.h"

#include "lang/texttable.h"

#include "core/filebytes.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "core/atomicfile.h"
#include "core/textlines.h"
#include "io/csv.h"
#include "io/textencoding.h"
#include "io/vcard.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace carnetix {

namespace {

enum class Utf16 { None, LittleEndian, BigEndian, LittleEndianMarked, BigEndianMarked };

// UTF-16 with its byte order mark, or without one: then text of mostly
// Latin letters shows a zero byte in every other place.
Utf16 utf16Form(std::string_view bytes)
{
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return Utf16::LittleEndianMarked;
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return Utf16::BigEndianMarked;
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t(1);
    if (sample < 4)
        return Utf16::None;
    std::size_t evenZeros = 0, oddZeros = 0;
    for (std::size_t i = 0; i < sample; i += 2) {
        evenZeros += bytes[i] == '\0';
        oddZeros += bytes[i + 1] == '\0';
    }
    const std::size_t units = sample / 2;
    // Most units hold a Latin letter; few have a zero in the other half.
    if (oddZeros * 2 > units && evenZeros * 10 < oddZeros)
        return Utf16::LittleEndian;
    if (evenZeros * 2 > units && oddZeros * 10 < evenZeros)
        return Utf16::BigEndian;
    return Utf16::None;
}

std::string utf8OfUtf16(std::string_view bytes, Utf16 form)
{
    const bool little = form == Utf16::LittleEndian || form == Utf16::LittleEndianMarked;
    const std::size_t start = form == Utf16::LittleEndianMarked || form == Utf16::BigEndianMarked ? 2 : 0;
    QString text;
    text.reserve(qsizetype(bytes.size() / 2));
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        text.append(QChar(char16_t(little ? a | (b << 8) : (a << 8) | b)));
    }
    return wholeUtf8(text);
}

// Text has few control characters besides line breaks and tabs.
bool looksBinary(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos)
        return true;
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 65536);
    std::size_t controls = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\f')
            ++controls;
    }
    return controls * 20 > sample;
}

// Hash of all six fields for the test of identical entries. Each field's
// length is mixed in too, so that "ab"+"c" and "a"+"bc" differ.
template <typename FieldOf>
std::uint64_t entryHash(FieldOf fieldOf)
{
    std::uint64_t h = 14695981039346656037ull;
    for (int f = 0; f < FieldCount; ++f) {
        const std::string_view s = fieldOf(f);
        for (char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        h ^= s.size();
        h *= 1099511628211ull;
    }
    return h;
}

std::uint64_t entryHash(const TPhoneEntry &e)
{
    return entryHash([&e](int f) { return std::string_view(e.fields[f]); });
}

// Keeps the entries of a book and nothing else: an import never takes the
// window's place or a language from a file.
class EntriesOnly : public PhoneBookTarget {
public:
    bool readsWindowValues() const override { return false; }
    void applyValue(int, int) override {}
    void restoreLanguage(int, std::string_view) override {}
    void reportFault(const Fault &) override {}
    void appendEntries(EntryStore &&entries) override { store = std::move(entries); }
    void entriesLeftUnread() override { leftUnread = true; }

    EntryStore store;
    bool leftUnread = false;
};

// The book's fields are already code-page bytes: they pass as they are.
ContactRead readBookEntries(std::string_view bytes, ImportProgress *progress)
{
    EntriesOnly target;
    ContactRead read;
    std::size_t complete = std::size_t(-1);
    try {
        readPhoneBook(bytes, target);
    } catch (const ListIndexError &e) {
        // The reader keeps an entry the file ends inside; the import does
        // not. Entry k's lines begin with its name at FirstEntry + 1 + 7k.
        const long long first = BookLine::FirstEntry + 1;
        complete = e.index() < first ? 0 : std::size_t((e.index() - first) / BookLine::LinesPerEntry);
        read.damaged = true;
    } catch (const Fault &) {
        read.damaged = true;  // the count is no number
    }
    read.damaged = read.damaged || target.leftUnread;
    const EntryStore &store = target.store;
    const std::size_t count = std::min(store.count(), complete);
    read.entries.reserve(count);
    ProgressPace pace;
    for (std::size_t row = 0; row < count; ++row) {
        reportProgress(progress, pace, row, count);
        read.entries.push_back(store.entry(row));
    }
    read.transliterated.assign(read.entries.size(), false);
    return read;
}

} // namespace

std::string readContactFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    if (file.size() > MaxContactFileSize)
        throw ImportError(TextLine::ImportTooLarge, path);
    // A file that grows meanwhile, or reports no size, is refused too.
    const ByteBuffer bytes = readFileBytes(file, path, std::size_t(MaxContactFileSize));
    if (bytes.size() > std::size_t(MaxContactFileSize))
        throw ImportError(TextLine::ImportTooLarge, path);
    return std::string(viewOf(bytes));
}

ContactRead readContacts(std::string_view bytes, ImportProgress *progress, const NoteLabels &labels)
{
    // Before any conversion: a book's bytes are its fields.
    if (looksLikePhoneBook(bytes))
        return readBookEntries(bytes, progress);
    std::string converted;
    if (const Utf16 form = utf16Form(bytes); form != Utf16::None) {
        converted = utf8OfUtf16(bytes, form);
        bytes = converted;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (looksBinary(bytes))
        throw ImportError(TextLine::ImportNotText);
    if (looksLikeVCard(bytes))
        return readVCards(bytes, progress, labels);
    return readCsv(bytes, progress, labels);
}

ImportSummary appendImported(PhoneList &list, ContactRead &&read)
{
    ImportSummary summary;
    summary.emptySkipped = read.emptySkipped;
    summary.cut = read.cut;
    summary.damaged = read.damaged;
    summary.encoding = read.encoding;
    summary.headerless = read.headerless;
    summary.shortened = read.shortened;
    // Only a contact whose six fields all equal an entry's is left out: two
    // people may share a name, or a name and no phone.
    // The list's entries as sorted hashes with their rows: no copy of a
    // million entries. A hash found is confirmed against the texts themselves.
    std::vector<std::pair<std::uint64_t, int>> listed;
    listed.reserve(std::size_t(list.count()));
    for (int row = 0, n = list.count(); row < n; ++row)
        listed.emplace_back(entryHash([&](int f) { return std::string_view(list.field(row, f)); }), row);
    std::sort(listed.begin(), listed.end());
    const auto sameAsRow = [&](int row, const TPhoneEntry &e) {
        for (int f = 0; f < FieldCount; ++f)
            if (std::string_view(list.field(row, f)) != e.fields[f])
                return false;
        return true;
    };
    const auto inList = [&](std::uint64_t h, const TPhoneEntry &e) {
        auto it = std::lower_bound(listed.begin(), listed.end(), std::make_pair(h, 0));
        for (; it != listed.end() && it->first == h; ++it)
            if (sameAsRow(it->second, e))
                return true;
        return false;
    };
    std::vector<TPhoneEntry> fresh;
    fresh.reserve(read.entries.size());
    std::unordered_multimap<std::uint64_t, std::size_t> added;  // hash -> place in fresh
    added.reserve(read.entries.size());
    const auto inFresh = [&](std::uint64_t h, const TPhoneEntry &e) {
        const auto [from, to] = added.equal_range(h);
        for (auto it = from; it != to; ++it)
            if (fresh[it->second].fields == e.fields)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        TPhoneEntry &entry = read.entries[i];
        const std::uint64_t h = entryHash(entry);
        if (inList(h, entry) || inFresh(h, entry)) {
            ++summary.identical;
            continue;
        }
        summary.transliterated += read.transliterated[i] ? 1 : 0;
        added.emplace(h, fresh.size());
        fresh.push_back(std::move(entry));
    }
    summary.added = qsizetype(fresh.size());
    if (!fresh.empty()) {
        list.appendEntries(std::move(fresh));
        if (list.autoSort())
            list.sortByField(list.sortColumn());
    }
    return summary;
}

QString importReport(const ImportSummary &s, const TextTable &texts)
{
    namespace L = TextLine;
    QStringList lines;
    lines << texts.text(L::ImportAdded).arg(s.added) << texts.text(L::ImportIdentical).arg(s.identical)
          << texts.text(L::ImportTransliterated).arg(s.transliterated);
    if (!s.encoding.isEmpty())
        lines << texts.text(L::ImportEncoding).arg(s.encoding);
    if (s.headerless)
        lines << texts.text(L::ImportHeaderless);
    if (s.shortened > 0)
        lines << texts.text(L::ImportShortened).arg(MaxImportedEntryBytes / (1024 * 1024)).arg(s.shortened);
    if (s.emptySkipped > 0)
        lines << texts.text(L::ImportEmptySkipped).arg(s.emptySkipped);
    if (s.cut)
        lines << texts.text(L::ImportCut);
    if (s.damaged)
        lines << texts.text(L::ImportBookDamaged);
    return lines.join(QLatin1Char('\n'));
}

ContactFormat formatForName(const QString &path, ContactFormat chosen)
{
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return ContactFormat::Csv;
    if ((path.endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive)
         || path.endsWith(QStringLiteral(".vcard"), Qt::CaseInsensitive))
        && chosen == ContactFormat::Csv)
        return ContactFormat::VCard3;
    return chosen;
}

void exportContacts(const QString &path, const PhoneList &list, ContactFormat format)
{
    switch (format) {
    case ContactFormat::Csv: saveTextFileAtomic(path, csvText(list)); return;
    case ContactFormat::VCard3: saveTextFileAtomic(path, vcardText(list, VCardVersion::V30)); return;
    case ContactFormat::VCard: saveTextFileAtomic(path, vcardText(list, VCardVersion::V40)); return;
    }
}

} // namespace carnetix
