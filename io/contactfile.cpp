#include "io/contactfile.h"

#include "core/filebytes.h"
#include "core/phonelist.h"
#include "core/textlines.h"
#include "io/csv.h"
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

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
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

} // namespace

std::string readContactFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    if (file.size() > MaxContactFileSize)
        throw ImportError(QStringLiteral("Fisierul are mai mult de 64 MiB: ") + path);
    // A file that grows meanwhile, or reports no size, is refused too.
    const ByteBuffer bytes = readFileBytes(file, path, std::size_t(MaxContactFileSize));
    if (bytes.size() > std::size_t(MaxContactFileSize))
        throw ImportError(QStringLiteral("Fisierul are mai mult de 64 MiB: ") + path);
    return std::string(viewOf(bytes));
}

ContactRead readContacts(std::string_view bytes)
{
    std::string converted;
    // UTF-16 with its byte order mark, as some address books write.
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        QString text;
        text.reserve(qsizetype(bytes.size() / 2));
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            text.append(QChar(char16_t(little ? a | (b << 8) : (a << 8) | b)));
        }
        const QByteArray utf8 = text.toUtf8();
        converted.assign(utf8.constData(), std::size_t(utf8.size()));
        bytes = converted;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (looksBinary(bytes))
        throw ImportError(QStringLiteral("Fisierul nu este text: nu este nici vCard, nici CSV"));
    std::size_t start = 0;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start])))
        ++start;
    if (startsWithNoCase(bytes.substr(start), "BEGIN:VCARD"))
        return readVCards(bytes);
    return readCsv(bytes);
}

ImportSummary appendImported(PhoneList &list, ContactRead &&read)
{
    ImportSummary summary;
    summary.emptySkipped = read.emptySkipped;
    summary.cut = read.cut;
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

QString importReport(const ImportSummary &s)
{
    QStringList lines;
    lines << QStringLiteral("Intrari adaugate: %1").arg(s.added)
          << QStringLiteral("Sarite, intrari identice: %1").arg(s.identical)
          << QStringLiteral("Cu litere scrise cat mai apropiat (pagina de cod nu le are): %1").arg(s.transliterated);
    if (!s.encoding.isEmpty())
        lines << QStringLiteral("Fisierul a fost citit ca %1.").arg(s.encoding);
    if (s.headerless)
        lines << QStringLiteral("Fisierul nu are rand de titluri: coloanele au fost citite dupa ce contin.");
    if (s.shortened > 0)
        lines << QStringLiteral("Intrari scurtate la %1 octeti (restul lasat deoparte): %2")
                     .arg(MaxImportedEntryBytes)
                     .arg(s.shortened);
    if (s.emptySkipped > 0)
        lines << QStringLiteral("Sarite, fara nume, telefon sau e-mail: %1").arg(s.emptySkipped);
    if (s.cut)
        lines << QStringLiteral("Fisierul se termina in mijlocul unui contact: restul nu a putut fi citit.");
    return lines.join(QLatin1Char('\n'));
}

ContactFormat formatForName(const QString &path, ContactFormat chosen)
{
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return ContactFormat::Csv;
    if (path.endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive)
        || path.endsWith(QStringLiteral(".vcard"), Qt::CaseInsensitive))
        return ContactFormat::VCard;
    return chosen;
}

void exportContacts(const QString &path, const PhoneList &list, ContactFormat format)
{
    saveTextFileAtomic(path, format == ContactFormat::Csv ? csvText(list) : vcardText(list));
}

} // namespace carnetix
