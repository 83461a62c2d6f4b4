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

void ContactBuilder::setName(const QString &text)
{
    m_any = true;
    if (m_name.isEmpty())
        m_name = bounded(text);
    else if (!text.isEmpty())
        addOther(m_labels ? m_labels->word(TextLine::NoteName) : TextTable::builtIn(TextLine::NoteName), text);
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
    m_any = true;
    if (text.isEmpty())
        return;
    HeldPhone &held = kind == PhoneKind::Cell ? m_cell : kind == PhoneKind::Voice ? m_voice : m_otherPhone;
    if (held.held() && held.preference <= preference) {
        addOther(label, text);
        return;
    }
    releaseToNote(held);
    held = HeldPhone{label, bounded(text), preference, m_extras.size()};
    m_extras << QString();  // its place, should it end in the note
}

void ContactBuilder::releaseToNote(HeldPhone &phone)
{
    if (phone.held())
        m_extras[phone.slot] = phone.label + QStringLiteral(": ") + phone.text;
    phone = HeldPhone();
}

// Decided at the end, as a fax may come before the voice number.
void ContactBuilder::placePhones()
{
    if (!m_voice.held() && !m_cell.held())
        std::swap(m_voice, m_otherPhone);
    releaseToNote(m_otherPhone);
    m_fields[FieldPhone] = m_voice.text;
    m_fields[FieldMobile] = m_cell.text;
    m_voice = HeldPhone();
    m_cell = HeldPhone();
    // The places of the numbers that took a field are the only empty extras.
    m_extras.removeAll(QString());
}

void ContactBuilder::addEmail(const QString &label, const QString &text)
{
    addToField(FieldEmail, label, text);
}

void ContactBuilder::addAddress(const QString &label, const QString &text)
{
    addToField(FieldAddress, label, text);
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
    placePhones();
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
            entry.fields[f] = fieldBytes(m_fields[f], &changed, MaxImportedEntryBytes, [this] {
                if (m_progress && m_progress->cancelled())
                    throw ImportCancelled();
            });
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
    m_voice = m_cell = m_otherPhone = HeldPhone();
    m_any = false;
    m_size = 0;
    m_shortened = false;
}

} // namespace carnetix
