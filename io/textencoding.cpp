#include "io/textencoding.h"

#include "core/codepage.h"

#include <QStringDecoder>
#include <unicode/ucsdet.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace carnetix {

namespace {

// The detector reads at most this much: lines with bytes above ASCII, the
// only ones that tell character sets apart.
constexpr std::size_t SampleBytes = 64 * 1024;

std::string sampleOf(std::string_view bytes, EncodingSample lines)
{
    std::string sample;
    std::size_t start = 0;
    while (start < bytes.size() && sample.size() < SampleBytes) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(start, std::min(end - start, SampleBytes - sample.size()));
        start = end;
        if (lines == EncodingSample::LinesNotUtf8 && isUtf8(line))
            continue;
        for (char c : line)
            if (static_cast<unsigned char>(c) >= 0x80) {
                sample.append(line);
                break;
            }
    }
    return sample;
}

struct Candidate {
    QString name;
    int confidence = 0;  // the detector's, 0 to 100
};

QString windowsSibling(const QString &iso)
{
    if (iso == QLatin1String("ISO-8859-7"))
        return QStringLiteral("windows-1253");
    if (iso.startsWith(QLatin1String("ISO-8859-8")))
        return QStringLiteral("windows-1255");
    if (iso == QLatin1String("ISO-8859-5") || iso == QLatin1String("KOI8-R"))
        return QStringLiteral("windows-1251");
    if (iso == QLatin1String("ISO-8859-6"))
        return QStringLiteral("windows-1256");
    return {};
}

// The detector's candidates, best first, as names Qt knows. The ISO Latin
// sets become the Windows code pages that extend them, as browsers read them.
std::vector<Candidate> detectorCandidates(const std::string &sample)
{
    std::vector<Candidate> found;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
    if (U_FAILURE(status))
        return found;
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return found;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        QString name = QString::fromLatin1(ucsdet_getName(matches[i], &s));
        const int confidence = ucsdet_getConfidence(matches[i], &s);
        if (U_FAILURE(s) || name.startsWith(QLatin1String("UTF-16")) || name.startsWith(QLatin1String("UTF-32")))
            continue;
        if (name == QLatin1String("ISO-8859-1"))
            name = QStringLiteral("windows-1252");
        else if (name == QLatin1String("ISO-8859-2"))
            name = QStringLiteral("windows-1250");
        else if (name == QLatin1String("ISO-8859-9"))
            name = QStringLiteral("windows-1254");
        if (std::none_of(found.begin(), found.end(), [&](const Candidate &c) { return c.name == name; }))
            found.push_back({name, confidence});
        // The Windows code page that extends an ISO set reads the same
        // letters and more (Greek capitals with an accent, Hebrew points);
        // phones and Windows programs write it, so it wins a tie.
        const QString windows = windowsSibling(name);
        if (!windows.isEmpty() && std::none_of(found.begin(), found.end(), [&](const Candidate &c) { return c.name == windows; }))
            found.push_back({windows, confidence + 1});
    }
    return found;
}

enum class Script { None, Latin, Cyrillic, Greek, Arabic, Hebrew, Cjk, Other };

Script scriptOf(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Latin: return Script::Latin;
    case QChar::Script_Cyrillic: return Script::Cyrillic;
    case QChar::Script_Greek: return Script::Greek;
    case QChar::Script_Arabic: return Script::Arabic;
    case QChar::Script_Hebrew: return Script::Hebrew;
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul: return Script::Cjk;
    default: return Script::Other;
    }
}

// Letters that text in a wrong Latin code page is full of, and real names
// hardly hold: º ª þ for the Romanian ş Ş ţ read as windows-1252, ŕ ĺ for
// the French è read as windows-1250, half-width kana for Latin read as
// Shift_JIS.
bool rareLetter(char32_t c)
{
    switch (c) {
    case U'\u00AA': case U'\u00BA': case U'\u00B5': case U'\u00DE': case U'\u00FE': case U'\u00D0': case U'\u00F0':
    case U'\u0192': case U'\u0154': case U'\u0155': case U'\u0139': case U'\u013A':
        return true;
    default:
        return c >= 0xFF61 && c <= 0xFF9F;
    }
}

// How well a decoded text reads, per character above ASCII: letters count
// for it, symbols and rare letters against it, a word that changes script
// midway (Latin and Cyrillic, say) much against it, and so does Greek or
// Cyrillic without capitals. A control
// character or a byte the set cannot decode rules the set out.
bool readability(const QString &text, double *score)
{
    long points = 0, count = 0;
    long greekOrCyrillic = 0, capitals = 0;
    Script previous = Script::None;  // of the letter before, None after a non-letter
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
                return false;
            const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
            previous = letter ? Script::Latin : Script::None;
            continue;
        }
        ++count;
        const QChar::Category category = QChar::category(c);
        if (c == 0xFFFD || category == QChar::Other_Control || category == QChar::Other_NotAssigned
            || category == QChar::Other_PrivateUse)
            return false;
        if (!QChar::isLetter(c)) {
            points -= 1;
            previous = Script::None;
            continue;
        }
        const Script script = scriptOf(c);
        if (script == Script::Greek || script == Script::Cyrillic) {
            ++greekOrCyrillic;
            capitals += QChar::isUpper(c) ? 1 : 0;
        }
        if (previous != Script::None && previous != script)
            points -= 3;
        else
            points += rareLetter(c) ? -1 : 2;
        previous = script;
    }
    // Names begin with a capital: Greek or Cyrillic without a single one is
    // most likely a script without capitals (Hebrew, Arabic) read wrong.
    constexpr long FewLetters = 6;
    if (greekOrCyrillic >= FewLetters && capitals == 0)
        points -= greekOrCyrillic;
    *score = count > 0 ? double(points) / double(count) : 0.0;
    return true;
}

} // namespace

bool isUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        int more;
        char32_t min;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        char32_t code = c & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

QString detectEncoding(std::string_view bytes, EncodingSample lines)
{
    if (isUtf8(bytes))
        return {};
    const std::string sample = sampleOf(bytes, lines);
    std::vector<Candidate> candidates = detectorCandidates(sample);
    // Mostly UTF-8 with a stray byte: each value is read on its own.
    if (!candidates.empty() && candidates.front().name == QLatin1String("UTF-8"))
        return {};
    // The program's own code page, what such files were always read as, wins
    // a tie unless the detector clearly prefers the other: the letters a
    // Hungarian name shares with a Portuguese one read alike, and French
    // reads as French.
    const QString codePage = QString::fromLatin1(CodePageName);
    constexpr int CodePageHeadStart = 10;
    auto own = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate &c) { return c.name == codePage; });
    if (own == candidates.end())
        candidates.push_back({codePage, CodePageHeadStart});
    else
        own->confidence += CodePageHeadStart;
    const Candidate *best = nullptr;
    double bestScore = 0;
    for (const Candidate &candidate : candidates) {
        QStringDecoder decoder(candidate.name.toLatin1().constData(), QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            continue;
        const QString text = decoder.decode(QByteArrayView(sample.data(), qsizetype(sample.size())));
        double score = 0;
        if (decoder.hasError() || !readability(text, &score))
            continue;
        if (!best || score > bestScore || (score == bestScore && candidate.confidence > best->confidence)) {
            best = &candidate;
            bestScore = score;
        }
    }
    return best ? best->name : codePage;
}

std::string wholeUtf8(const QString &text)
{
    QByteArray utf8;
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); })) {
        utf8 = text.toUtf8();
    } else {
        QString whole;
        whole.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                whole += c;
                whole += text.at(++i);
            } else if (!c.isSurrogate()) {
                whole += c;
            }
        }
        utf8 = whole.toUtf8();
    }
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

std::string convertToUtf8(std::string_view bytes, const QString &charset)
{
    QStringDecoder decoder(charset.toLatin1().constData());
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    constexpr std::size_t Piece = 1024 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        const std::string_view piece = bytes.substr(at, Piece);
        const QString text = decoder.decode(QByteArrayView(piece.data(), qsizetype(piece.size())));
        out += wholeUtf8(text);
    }
    return out;
}

} // namespace carnetix
