#include "core/fieldtext.h"


#include "core/codepage.h"
#include "core/latin.h"
#include "core/textlines.h"

#include <QList>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>

namespace carnetix {

namespace {

bool isLineBreak(char32_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}

char32_t cedillaOf(char32_t c)
{
    switch (c) {
    case 0x0218: return 0x015E;  // Ș -> Ş
    case 0x0219: return 0x015F;  // ș -> ş
    case 0x021A: return 0x0162;  // Ț -> Ţ
    case 0x021B: return 0x0163;  // ț -> ţ
    default: return c;
    }
}

// Which characters of the Basic Multilingual Plane the code page holds: the
// 256 bytes decoded once. The code page has nothing beyond it.
const std::array<bool, 0x10000> &heldTable()
{
    static const std::array<bool, 0x10000> table = [] {
        std::array<bool, 0x10000> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = decodeText(std::string_view(&byte, 1));
            // Bytes the code page leaves undefined decode to U+FFFD.
            if (s.size() == 1 && s.at(0) != QChar(QChar::ReplacementCharacter))
                t[s.at(0).unicode()] = true;
        }
        return t;
    }();
    return table;
}

// Calls put(c) for each cleaned character of the text.
template <typename Put>
void cleanEach(QStringView text, Put &&put)
{
    bool inBreak = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t raw = text[i].unicode();
        if (QChar::isHighSurrogate(raw) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            raw = QChar::surrogateToUcs4(char16_t(raw), text[++i].unicode());
        if (isLineBreak(raw)) {
            if (!inBreak)
                put(char32_t(u' '));
            inBreak = true;
            continue;
        }
        inBreak = false;
        if ((raw < 0x20 && raw != u'\t') || raw == 0x7F)
            put(char32_t(u' '));
        else
            put(cedillaOf(raw));
    }
}

} // namespace

bool codePageHolds(char32_t c)
{
    return c < 0x10000 && heldTable()[c];
}

QString cleanFieldText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    cleanEach(text, [&](char32_t c) { out.append(QString::fromUcs4(&c, 1)); });
    return out;
}

QString keepHeldText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    cleanEach(text, [&](char32_t c) {
        if (codePageHolds(c))
            out.append(QChar(char16_t(c)));
    });
    return out;
}

QString nearestHeldText(QStringView text, qsizetype *changed, qsizetype limit, const std::function<void()> &poll)
{
    QString out;
    out.reserve(limit >= 0 ? std::min(text.size(), limit) : text.size());
    QString run;  // characters the code page lacks, written together so
                  // that a word is transliterated as a word
    qsizetype missing = 0;
    const auto full = [&] { return limit >= 0 && out.size() >= limit; };
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        // Transliteration is slow: whoever waits may stop it between pieces.
        if (poll)
            poll();
        for (const char32_t c : toLatin(run).toUcs4()) {
            if (codePageHolds(c)) {
                out.append(QChar(char16_t(c)));
                continue;
            }
            for (const char32_t a : toAscii(QString::fromUcs4(&c, 1)).toUcs4())
                if (codePageHolds(a))
                    out.append(QChar(char16_t(a)));
        }
        run.clear();
    };
    constexpr qsizetype Piece = 512;
    cleanEach(text, [&](char32_t c) {
        if (full())
            return;  // the rest would be cut anyway
        if (codePageHolds(c)) {
            const qsizetype before = out.size();
            const bool afterRun = !run.isEmpty();
            flush();
            // What left nothing (an emoji between two words) leaves no
            // second blank either.
            if (afterRun && out.size() == before && c == u' ' && out.endsWith(QLatin1Char(' ')))
                return;
            out.append(QChar(char16_t(c)));
        } else {
            run.append(QString::fromUcs4(&c, 1));
            ++missing;
            if (run.size() >= Piece)
                flush();
        }
    });
    flush();
    if (limit >= 0 && out.size() > limit)
        out.truncate(limit);
    if (changed)
        *changed = missing;
    return out;
}

std::string fieldBytes(QStringView text, qsizetype *unheld, qsizetype limit, const std::function<void()> &poll)
{
    return encodeText(nearestHeldText(text, unheld, limit, poll));
}

namespace {

bool isHanOrHangul(char32_t c)
{
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Han || script == QChar::Script_Hangul;
}

// Letters only, none of which has a capital form, and some the code page
// lacks.
bool isCaselessWord(const std::u32string &word)
{
    bool unheld = false;
    for (char32_t c : word) {
        if (!QChar::isLetter(c) || QChar::toUpper(c) != c || QChar::toLower(c) != c || QChar::isTitleCase(c))
            return false;
        unheld = unheld || !codePageHolds(c);
    }
    return unheld;
}

// One part of a name in Latin letters: its syllables as one word, without
// marks, capitalised.
QString namePart(const std::u32string &part)
{
    QString latin = toAscii(toLatin(QString::fromUcs4(part.data(), qsizetype(part.size()))));
    latin.remove(QLatin1Char(' '));
    latin.remove(QLatin1Char('\''));  // the syllable marks of "xi'an"
    if (!latin.isEmpty())
        latin[0] = latin[0].toUpper();
    return latin;
}

} // namespace

std::string nameBytes(QStringView text, qsizetype *changed, qsizetype limit, const std::function<void()> &poll)
{
    const QList<uint> chars = text.toUcs4();
    QString written;
    qsizetype rewritten = 0;
    std::u32string word;
    const auto endWord = [&] {
        if (word.empty())
            return;
        if (isCaselessWord(word)) {
            rewritten += qsizetype(word.size());
            // Two or three characters: a one-character family name first;
            // four: two and two.
            const std::size_t family = word.size() == 4 ? 2 : 1;
            const bool familyFirst = word.size() >= 2 && word.size() <= 4
                                     && std::all_of(word.begin(), word.end(), isHanOrHangul);
            written += familyFirst
                           ? namePart(word.substr(0, family)) + QLatin1Char(' ') + namePart(word.substr(family))
                           : namePart(word);
        } else {
            written += QString::fromUcs4(word.data(), qsizetype(word.size()));
        }
        word.clear();
    };
    for (const uint c : chars) {
        if (QChar::isSpace(c)) {
            endWord();
            written += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        } else {
            word += char32_t(c);
        }
    }
    endWord();
    qsizetype rest = 0;
    std::string out = fieldBytes(written, &rest, limit, poll);
    if (changed)
        *changed = rest + rewritten;
    return out;
}

void blankLineBreaks(char *text, std::size_t size)
{
    // A line break or NUL inside a field would shift every later line.
    for (std::size_t i = 0; i < size; ++i)
        if (text[i] == '\r' || text[i] == '\n' || text[i] == '\0')
            text[i] = ' ';
}

} // namespace carnetix
