// The vCard reader: physical lines, one at a time, become logical lines
// (folding, quoted-printable soft breaks), and each card's properties become
// one entry. Nothing is kept per line or per property beyond the card's own
// texts, and every byte is looked at a fixed number of times.
#include "io/vcard.h"

#include "io/textencoding.h"
#include "io/vcardproperty.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>
#include <vector>

namespace carnetix {

using namespace vcard;

namespace {

using W = ImportLabels::Word;

// "Fax serviciu", "E-mail acasa": a word for what it is, then where.
QString labelOf(const ImportLabels &labels, W word, const Property &p)
{
    if (hasType(p, {"work"}))
        return labels.work(word);
    if (hasType(p, {"home"}))
        return labels.home(word);
    return labels[word];
}

W phoneWord(PhoneKind kind)
{
    switch (kind) {
    case PhoneKind::Cell: return W::Mobile;
    case PhoneKind::Fax: return W::Fax;
    case PhoneKind::Pager: return W::Pager;
    case PhoneKind::Voice: break;
    }
    return W::Phone;
}

// The properties a person reads that have no field of their own go to the
// note under these labels; every other property is left out.
enum class Shape { Text, List, Structured };
struct NoteProperty {
    std::string_view name;
    W label;
    Shape shape;
};
constexpr NoteProperty noteProperties[] = {
    {"BDAY", W::Birthday, Shape::Text},       {"ORG", W::Organization, Shape::Structured},
    {"TITLE", W::Title, Shape::Text},         {"NICKNAME", W::Nickname, Shape::List},
    {"URL", W::Web, Shape::Text},             {"CATEGORIES", W::Categories, Shape::List},
};

class CardReader {
public:
    CardReader(ContactRead &read, std::string_view text, ImportProgress *progress, const ImportLabels &labels)
        : m_read(read), m_text(text), m_progress(progress), m_labels(labels)
    {
        m_card.setProgress(progress);
        m_card.setLabels(labels);
    }

    void line(std::string_view text, const HeadScan &head)
    {
        const bool agentNext = std::exchange(m_agentNext, false);
        if (isCardBegin(text)) {
            begin(agentNext);
            return;
        }
        if (isCardEnd(text)) {
            end();
            return;
        }
        if (m_depth == 0 || !head.found() || head.colon() == 0)
            return;  // outside a card, or not a property
        const Property p = parse(text, head.colon());
        if (m_depth == 1 && !p.binary)
            property(p);
        m_agentNext = p.name == "AGENT" && p.value.empty();
    }

    bool insideCard() const { return m_depth > 0; }
    // A BEGIN now starts a card of its own (not a 2.1 AGENT's inside one).
    bool beginsNewCard() const { return m_depth == 0 || !m_agentNext; }

    // The labels (X-ABLabel) of the property groups of the card about to
    // begin, looked up ahead: a group's label may follow its number.
    void lookAhead(LogicalLines ahead)
    {
        m_groupLabels.clear();
        while (ahead.next()) {
            const std::string &text = ahead.line();
            if (isCardEnd(text) || isCardBegin(text))
                return;
            const HeadScan &head = ahead.head();
            if (text.empty() || !head.found() || head.colon() == 0)
                continue;
            // Only a label's line is taken apart.
            const std::string_view name = std::string_view(text).substr(0, head.colon());
            static constexpr std::string_view word = "X-ABLABEL";
            bool labelLine = false;
            for (std::size_t at = 0; !labelLine && at + word.size() <= name.size(); ++at)
                labelLine = equalsNoCase(name.substr(at, word.size()), word);
            if (!labelLine)
                continue;
            const Property p = parse(text, head.colon());
            if (p.name != "X-ABLABEL" || p.group.empty() || m_groupLabels.size() >= MaxGrouped)
                continue;
            std::string decoded = p.quotedPrintable ? decodeQuotedPrintable(p.value) : std::string(p.value);
            m_groupLabels.emplace_back(p.group, ownLabel(decodeValue(unescape(decoded, Escapes::V30), p.charset)));
        }
    }

private:
    enum class Version { Unknown, V21, V30 };

    void begin(bool agent)
    {
        if (m_depth > 0 && agent) {
            ++m_depth;  // a 2.1 AGENT's card inside this one adds nothing
            return;
        }
        // A card that never ended keeps what it had; the next one starts
        // afresh.
        if (m_depth > 0)
            finishCard();
        m_card = ContactBuilder();
        m_card.setProgress(m_progress);
        m_card.setLabels(m_labels);
        m_depth = 1;
        m_version = Version::Unknown;
        m_legacySyntax = false;
        m_cardCharset.clear();
    }

    void end()
    {
        if (m_depth == 1)
            finishCard();
        if (m_depth > 0)
            --m_depth;
    }

    // The group labels stay: those of the next card were looked up already.
    void finishCard()
    {
        if (!m_hasAddress)
            for (const auto &[label, text, preference] : m_printed)
                m_card.addAddress(label, QString(text).replace(QLatin1Char('\r'), QString()), preference);
        m_printed.clear();
        m_hasAddress = false;
        m_card.finish(m_read);
    }

    // The card's VERSION decides; without one, 3.0's rules until the card
    // shows syntax only 2.1 has.
    Escapes escapesFor(const Property &p)
    {
        m_legacySyntax = m_legacySyntax || p.bareParameter || p.quotedPrintable;
        const bool v21 = m_version == Version::V21 || (m_version == Version::Unknown && m_legacySyntax);
        return v21 ? Escapes::V21 : Escapes::V30;
    }

    // A value's own CHARSET; for 8-bit text without one that is no UTF-8,
    // the set an earlier property of the card named, else the one the
    // file's 8-bit lines read best in.
    QString textOf(std::string_view bytes, const Property &p)
    {
        if (!p.charset.empty() || isUtf8(bytes))
            return decodeValue(bytes, p.charset);
        if (!m_cardCharset.empty())
            return decodeValue(bytes, m_cardCharset);
        if (!m_fileCharsetKnown) {
            m_fileCharsetKnown = true;
            m_fileCharset = detectEncoding(m_text, EncodingSample::LinesNotUtf8).toStdString();
        }
        if (!m_fileCharset.empty())
            m_read.encoding = QString::fromStdString(m_fileCharset);
        return decodeValue(bytes, m_fileCharset);
    }

    QString joined(std::string_view value, char separator, Escapes rules, const Property &p)
    {
        QStringList parts;
        for (const std::string &part : split(value, separator, rules))
            parts << textOf(part, p);
        return joinParts(parts);
    }

    void property(const Property &p)
    {
        if (p.name == "VERSION") {
            m_version = p.value.substr(0, 2) == "2." ? Version::V21 : Version::V30;
            return;
        }
        if (!p.charset.empty() && !equalsNoCase(p.charset, "UTF-8"))
            m_cardCharset = p.charset;
        const Escapes rules = escapesFor(p);
        std::string decoded;
        std::string_view value = p.value;
        if (p.quotedPrintable) {
            decoded = decodeQuotedPrintable(value);
            value = decoded;
        }
        if (p.name == "N") {
            // family; given; additional; prefixes; suffixes
            const std::vector<std::string> parts = split(value, ';', rules);
            QStringList ordered;
            for (std::size_t i : {3, 1, 2, 0, 4})
                if (i < parts.size() && !parts[i].empty())
                    ordered << textOf(parts[i], p);
            m_card.setNameFallback(ordered.join(QLatin1Char(' ')));
        } else if (p.name == "ADR") {
            // Seven parts; the webmail's eighth is the address formatted again.
            QStringList parts;
            for (const std::string &part : split(value, ';', rules))
                if (parts.size() < AddressParts)
                    parts << textOf(part, p);
            m_card.addAddress(labelOf(m_labels, W::Address, p), joinParts(parts), p.pref);
            m_hasAddress = true;
        } else if (p.name == "LABEL") {
            // The address as printed on an envelope: kept when the card has
            // no ADR (older webmail exports write only these).
            if (m_printed.size() < MaxLabels)
                m_printed.emplace_back(labelOf(m_labels, W::Address, p),
                                      textOf(unescape(value, rules), p).split(QLatin1Char('\n')).join(QStringLiteral(", ")),
                                      p.pref);
        } else if (p.name == "FN") {
            m_card.setName(textOf(unescape(value, rules), p));
        } else if (p.name == "TEL") {
            QString number = textOf(unescape(value, rules), p);
            if (p.uri && number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                number.remove(0, 4);
            // A number in a group goes by the group's label ("homeFax").
            const QString named = groupLabel(p.group);
            const PhoneKind kind = named.isEmpty() ? phoneKind(p) : kindOfLabel(named, phoneKind(p));
            m_card.addPhone(named.isEmpty() ? labelOf(m_labels, phoneWord(kind), p) : named, number, kind, p.pref);
        } else if (p.name == "EMAIL") {
            m_card.addEmail(labelOf(m_labels, W::Email, p), textOf(unescape(value, rules), p));
        } else if (p.name == "NOTE") {
            m_card.addNote(m_labels[W::Note], textOf(unescape(value, rules), p));
        } else {
            const auto kept = std::find_if(std::begin(noteProperties), std::end(noteProperties),
                                           [&](const NoteProperty &n) { return n.name == p.name; });
            if (kept == std::end(noteProperties))
                return;
            const QString &label = m_labels[kept->label];
            switch (kept->shape) {
            case Shape::Text: m_card.addOther(label, textOf(unescape(value, rules), p)); break;
            case Shape::List: m_card.addOther(label, joined(value, ',', rules, p)); break;
            case Shape::Structured: m_card.addOther(label, joined(value, ';', rules, p)); break;
            }
        }
    }

    // "_$!<HomeFAX>!$_": the address book's own word in its marks.
    static QString ownLabel(QString label)
    {
        if (label.startsWith(QLatin1String("_$!<")) && label.endsWith(QLatin1String(">!$_")))
            label = label.mid(4, label.size() - 8);
        return label.trimmed();
    }

    static PhoneKind kindOfLabel(const QString &label, PhoneKind typed)
    {
        if (label.contains(QLatin1String("fax"), Qt::CaseInsensitive))
            return PhoneKind::Fax;
        if (label.contains(QLatin1String("pager"), Qt::CaseInsensitive))
            return PhoneKind::Pager;
        if (label.contains(QLatin1String("mobil"), Qt::CaseInsensitive)
            || label.contains(QLatin1String("cell"), Qt::CaseInsensitive)
            || label.contains(QLatin1String("iphone"), Qt::CaseInsensitive))
            return PhoneKind::Cell;
        return typed;
    }

    QString groupLabel(const std::string &group) const
    {
        if (group.empty())
            return {};
        const auto named = std::find_if(m_groupLabels.begin(), m_groupLabels.end(),
                                        [&](const auto &l) { return l.first == group; });
        return named == m_groupLabels.end() ? QString() : named->second;
    }

    static constexpr std::size_t MaxGrouped = 64;
    static constexpr qsizetype AddressParts = 7;
    static constexpr std::size_t MaxLabels = 16;

    ContactRead &m_read;
    std::string_view m_text;
    bool m_hasAddress = false;
    std::vector<std::pair<std::string, QString>> m_groupLabels;
    std::vector<std::tuple<QString, QString, int>> m_printed;  // LABEL: label, text, preference
    std::string m_cardCharset;
    std::string m_fileCharset;
    bool m_fileCharsetKnown = false;
    ContactBuilder m_card;
    ImportProgress *m_progress;
    const ImportLabels &m_labels;
    int m_depth = 0;
    bool m_agentNext = false;
    Version m_version = Version::Unknown;
    bool m_legacySyntax = false;
};

} // namespace

bool looksLikeVCard(std::string_view bytes)
{
    // Some exports put a line or two before the first card.
    constexpr int firstLines = 16;
    constexpr std::size_t firstBytes = 16 * 1024;
    PhysicalLines lines(bytes.substr(0, firstBytes));
    for (int i = 0; i < firstLines && !lines.atEnd(); ++i)
        if (isCardBegin(lines.take()))
            return true;
    return false;
}

ContactRead readVCards(std::string_view bytes, ImportProgress *progress, const ImportLabels &labels)
{
    ContactRead read;
    CardReader cards(read, bytes, progress, labels);
    // Blanks before the first card would read as a folded line.
    while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front())))
        bytes.remove_prefix(1);
    LogicalLines lines(bytes);
    ProgressPace pace;
    for (;;) {
        reportProgress(progress, pace, lines.position(), bytes.size());
        if (!lines.next())
            break;
        if (lines.line().empty())
            continue;
        if (isCardBegin(lines.line()) && cards.beginsNewCard())
            cards.lookAhead(lines);
        cards.line(lines.line(), lines.head());
    }
    read.cut = cards.insideCard();
    return read;
}

} // namespace carnetix
