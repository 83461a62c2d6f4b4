// The vCard reader: physical lines, one at a time, become logical lines
// (folding, quoted-printable soft breaks), and each card's properties become
// one entry. Nothing is kept per line or per property beyond the card's own
// texts, and every byte is looked at a fixed number of times.
#include "io/vcard.h"

#include "io/vcardproperty.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace carnetix {

using namespace vcard;

namespace {

// "Fax serviciu", "E-mail acasa": a word for what it is, then where.
QString labelOf(const NoteLabels &labels, int word, const Property &p)
{
    QString label = labels.word(word);
    if (hasType(p, {"work"}))
        label += labels.word(TextLine::NoteWork);
    else if (hasType(p, {"home"}))
        label += labels.word(TextLine::NoteHome);
    return label;
}

int phoneWord(PhoneKind kind)
{
    switch (kind) {
    case PhoneKind::Cell: return TextLine::NoteMobile;
    case PhoneKind::Fax: return TextLine::NoteFax;
    case PhoneKind::Pager: return TextLine::NotePager;
    case PhoneKind::Voice: break;
    }
    return TextLine::NotePhone;
}

// The properties a person reads that have no field of their own go to the
// note under these labels; every other property is left out.
enum class Shape { Text, List, Structured };
struct NoteProperty {
    std::string_view name;
    int label;  // a line of the language table
    Shape shape;
};
constexpr NoteProperty noteProperties[] = {
    {"BDAY", TextLine::NoteBirthday, Shape::Text},   {"ORG", TextLine::NoteOrganization, Shape::Structured},
    {"TITLE", TextLine::NoteTitle, Shape::Text},     {"NICKNAME", TextLine::NoteNickname, Shape::List},
    {"URL", TextLine::NoteWeb, Shape::Text},         {"CATEGORIES", TextLine::NoteCategories, Shape::List},
};

class CardReader {
public:
    CardReader(ContactRead &read, ImportProgress *progress, const NoteLabels &labels)
        : m_read(read), m_progress(progress), m_labels(labels)
    {
        m_card.setProgress(progress);
        m_card.setLabels(&labels);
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
            m_card.finish(m_read);
        m_card = ContactBuilder();
        m_card.setProgress(m_progress);
        m_card.setLabels(&m_labels);
        m_depth = 1;
        m_version = Version::Unknown;
        m_legacySyntax = false;
    }

    void end()
    {
        if (m_depth == 1)
            m_card.finish(m_read);
        if (m_depth > 0)
            --m_depth;
    }

    // The card's VERSION decides; without one, 3.0's rules until the card
    // shows syntax only 2.1 has.
    Escapes escapesFor(const Property &p)
    {
        m_legacySyntax = m_legacySyntax || p.bareParameter || p.quotedPrintable;
        const bool v21 = m_version == Version::V21 || (m_version == Version::Unknown && m_legacySyntax);
        return v21 ? Escapes::V21 : Escapes::V30;
    }

    QString textOf(std::string_view bytes, const Property &p) const { return decodeValue(bytes, p.charset); }

    QString joined(std::string_view value, char separator, Escapes rules, const Property &p) const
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
            m_card.addAddress(labelOf(m_labels, TextLine::NoteAddress, p), joined(value, ';', rules, p));
        } else if (p.name == "FN") {
            m_card.setName(textOf(unescape(value, rules), p));
        } else if (p.name == "TEL") {
            QString number = textOf(unescape(value, rules), p);
            if (p.uri && number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                number.remove(0, 4);
            const PhoneKind kind = phoneKind(p);
            m_card.addPhone(labelOf(m_labels, phoneWord(kind), p), number, kind, p.pref);
        } else if (p.name == "EMAIL") {
            m_card.addEmail(labelOf(m_labels, TextLine::NoteEmail, p), textOf(unescape(value, rules), p));
        } else if (p.name == "NOTE") {
            m_card.addNote(m_labels.word(TextLine::NoteNote), textOf(unescape(value, rules), p));
        } else {
            const auto kept = std::find_if(std::begin(noteProperties), std::end(noteProperties),
                                           [&](const NoteProperty &n) { return n.name == p.name; });
            if (kept == std::end(noteProperties))
                return;
            const QString &label = m_labels.word(kept->label);
            switch (kept->shape) {
            case Shape::Text: m_card.addOther(label, textOf(unescape(value, rules), p)); break;
            case Shape::List: m_card.addOther(label, joined(value, ',', rules, p)); break;
            case Shape::Structured: m_card.addOther(label, joined(value, ';', rules, p)); break;
            }
        }
    }

    ContactRead &m_read;
    ContactBuilder m_card;
    ImportProgress *m_progress;
    const NoteLabels &m_labels;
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

ContactRead readVCards(std::string_view bytes, ImportProgress *progress, const NoteLabels &labels)
{
    ContactRead read;
    CardReader cards(read, progress, labels);
    // Blanks before the first card would read as a folded line.
    while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front())))
        bytes.remove_prefix(1);
    LogicalLines lines(bytes);
    ProgressPace pace;
    for (;;) {
        reportProgress(progress, pace, lines.position(), bytes.size());
        if (!lines.next())
            break;
        if (!lines.line().empty())
            cards.line(lines.line(), lines.head());
    }
    read.cut = cards.insideCard();
    return read;
}

} // namespace carnetix
