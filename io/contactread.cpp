#include "io/contactread.h"

#include "lang/texttable.h"

#include "core/codepage.h"
#include "core/fieldtext.h"
#include "io/textencoding.h"

#include <QStringDecoder>

namespace carnetix {

ImportError::ImportError(int textLine, QString detail)
    : Fault(TextTable::filled(TextTable::builtIn(textLine), detail)), m_textLine(textLine), m_detail(std::move(detail))
{
}

namespace {

constexpr int labelLines[ImportLabels::WordCount] = {
    TextLine::ImportLabelName,     TextLine::ImportLabelPhone,        TextLine::ImportLabelMobile,
    TextLine::ImportLabelFax,      TextLine::ImportLabelPager,        TextLine::ImportLabelEmail,
    TextLine::ImportLabelAddress,  TextLine::ImportLabelNote,         TextLine::ImportLabelBirthday,
    TextLine::ImportLabelOrganization, TextLine::ImportLabelTitle,    TextLine::ImportLabelNickname,
    TextLine::ImportLabelWeb,      TextLine::ImportLabelCategories,
};

} // namespace

ImportLabels::ImportLabels() : ImportLabels(TextTable()) {}

ImportLabels::ImportLabels(const TextTable &texts)
{
    for (int w = 0; w < WordCount; ++w)
        m_words[w] = texts.text(labelLines[w]);
    m_work = texts.text(TextLine::ImportLabelWork);
    m_home = texts.text(TextLine::ImportLabelHome);
}

QString ImportLabels::work(Word word) const
{
    return TextTable::filled(m_work, m_words[word]);
}

QString ImportLabels::home(Word word) const
{
    return TextTable::filled(m_home, m_words[word]);
}

namespace {

bool isAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Printable ASCII (and TAB) passes the field gate unchanged and is the same
// in the code page: most of an import, taken without the converter.
bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u >= 0x7F)
            return false;
    }
    return true;
}

} // namespace

QString decodeValue(std::string_view bytes, std::string_view charset)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    if (!charset.empty()) {
        QStringDecoder decoder(QByteArray(charset.data(), qsizetype(charset.size())).constData(),
                               QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return decodeText(bytes);
}

QString joinParts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QStringLiteral(", "));
}

bool PostalAddress::isEmpty() const
{
    return street.isEmpty() && city.isEmpty() && postalCode.isEmpty() && region.isEmpty() && country.isEmpty()
           && whole.isEmpty();
}

QString PostalAddress::text() const
{
    if (street.isEmpty() && city.isEmpty() && postalCode.isEmpty() && region.isEmpty() && country.isEmpty())
        return whole;
    const QString town = (postalCode + QLatin1Char(' ') + city).trimmed();
    return joinParts({joinParts(street), town, region, country});
}

void ContactBuilder::setName(const QString &text)
{
    m_any = true;
    if (m_name.isEmpty())
        m_name = bounded(text);
    else if (!text.isEmpty())
        addOther(m_nameLabel.isEmpty() ? TextTable::builtIn(TextLine::ImportLabelName) : m_nameLabel, text);
}

void ContactBuilder::setNameFallback(const QString &text)
{
    m_any = true;
    if (m_fallbackName.isEmpty())
        m_fallbackName = bounded(text);
}

void ContactBuilder::addPhone(const QString &label, const QString &text, bool cell)
{
    addPhone(label, text, cell ? PhoneKind::Cell : PhoneKind::Voice, NoPreference);
}

void ContactBuilder::addPhone(const QString &label, const QString &text, PhoneKind kind, int preference)
{
    hold(kind == PhoneKind::Cell ? m_cell : kind == PhoneKind::Voice ? m_voice : m_otherPhone, label, text, preference);
}

void ContactBuilder::hold(Held &held, const QString &label, const QString &text, int preference)
{
    m_any = true;
    if (text.isEmpty())
        return;
    if (held.held() && held.preference <= preference) {
        addOther(label, text);
        return;
    }
    releaseToNote(held);
    held = Held{label, bounded(text), preference, m_extras.size()};
    m_extras << QString();  // its place, should it end in the note
}

void ContactBuilder::releaseToNote(Held &held)
{
    if (held.held())
        m_extras[held.slot] = held.label + QStringLiteral(": ") + held.text;
    held = Held();
}

// Decided at the end, as a fax may come before the voice number.
void ContactBuilder::placeHeld()
{
    if (!m_voice.held() && !m_cell.held())
        std::swap(m_voice, m_otherPhone);
    releaseToNote(m_otherPhone);
    m_fields[FieldPhone] = m_voice.text;
    m_fields[FieldMobile] = m_cell.text;
    m_fields[FieldAddress] = m_address.text;
    m_voice = m_cell = m_address = Held();
    // The places of what took a field are the only empty extras.
    m_extras.removeAll(QString());
}

// Blanks around an address (and what the field's gate makes blanks) are
// no part of it.
void ContactBuilder::addEmail(const QString &label, const QString &text)
{
    addToField(FieldEmail, label, cleanFieldText(text).trimmed());
}

void ContactBuilder::addAddress(const QString &label, const QString &text, int preference)
{
    hold(m_address, label, text, preference);
}

void ContactBuilder::addNote(const QString &label, const QString &text)
{
    addToField(FieldNote, label, text);
}

// The first text of a kind takes its field; the others go to the note.
void ContactBuilder::addToField(int field, const QString &label, const QString &text)
{
    m_any = true;
    if (text.isEmpty())
        return;
    if (!m_has[field]) {
        m_has[field] = true;
        m_fields[field] = bounded(text);
    } else {
        addOther(label, text);
    }
}

void ContactBuilder::addOther(const QString &label, const QString &text)
{
    m_any = true;
    if (text.isEmpty() || m_shortened)
        return;
    const QString line = bounded(label + QStringLiteral(": ") + text);
    if (!line.isEmpty())
        m_extras << line;
}

QString ContactBuilder::bounded(const QString &text)
{
    const qsizetype room = MaxImportedEntryBytes - m_size;
    if (text.size() <= room) {
        m_size += text.size();
        return text;
    }
    m_shortened = true;
    m_size = MaxImportedEntryBytes;
    return text.left(room);
}

bool ContactBuilder::isEmpty() const
{
    return !m_any;
}

void ContactBuilder::finish(ContactRead &read)
{
    placeHeld();
    m_fields[FieldName] = m_name.isEmpty() ? m_fallbackName : m_name;
    if (!m_extras.isEmpty()) {
        if (!m_fields[FieldNote].isEmpty())
            m_extras.prepend(m_fields[FieldNote]);
        m_fields[FieldNote] = m_extras.join(QStringLiteral("; "));
    }
    TPhoneEntry entry;
    bool transliterated = false;
    std::size_t size = 0;
    for (int f = 0; f < FieldCount; ++f) {
        if (isPlainAscii(m_fields[f])) {
            entry.fields[f] = m_fields[f].toStdString();
        } else {
            qsizetype changed = 0;
            // Made no longer than an entry may be: a huge note in another
            // script would take minutes to write in Latin letters.
            const auto poll = [this] {
                if (m_progress && m_progress->cancelled())
                    throw ImportCancelled();
            };
            entry.fields[f] = f == FieldName ? nameBytes(m_fields[f], &changed, MaxImportedEntryBytes, poll)
                                             : fieldBytes(m_fields[f], &changed, MaxImportedEntryBytes, poll);
            transliterated = transliterated || changed > 0;
        }
        size += entry.fields[f].size();
    }
    // Judged on what the book would hold: a name of emoji only or of bytes
    // that are no text leaves nothing to find the contact by.
    if (entry.name().empty() && entry.fields[FieldPhone].empty() && entry.fields[FieldMobile].empty()
        && entry.fields[FieldEmail].empty()) {
        ++read.emptySkipped;
        clear();
        return;
    }
    // Latin letters for another script may take more bytes than the text
    // had characters: the note gives way first.
    for (int f = FieldCount - 1; f >= 0 && size > std::size_t(MaxImportedEntryBytes); --f) {
        const std::size_t over = std::min(size - std::size_t(MaxImportedEntryBytes), entry.fields[f].size());
        entry.fields[f].resize(entry.fields[f].size() - over);
        size -= over;
        m_shortened = true;
    }
    read.shortened += m_shortened ? 1 : 0;
    read.entries.push_back(std::move(entry));
    read.transliterated.push_back(transliterated);
    clear();
}

void ContactBuilder::clear()
{
    m_name.clear();
    m_fallbackName.clear();
    for (int f = 0; f < FieldCount; ++f) {
        m_fields[f].clear();
        m_has[f] = false;
    }
    m_extras.clear();
    m_voice = m_cell = m_otherPhone = m_address = Held();
    m_any = false;
    m_size = 0;
    m_shortened = false;
}

} // namespace carnetix
