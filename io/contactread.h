#pragma once

#include "core/errors.h"
#include "core/phoneentry.h"
#include "io/importprogress.h"

#include <QString>
#include <QStringList>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

// A file that cannot be imported; nothing of it reaches the list. Its text
// is a line of the language table (the built-in one in message()), %1 the
// detail, so the window can show it in the language chosen.
class ImportError : public Fault {
public:
    explicit ImportError(int textLine, QString detail = {});
    int textLine() const { return m_textLine; }
    const QString &detail() const { return m_detail; }

private:
    int m_textLine;
    QString m_detail;
};

// An imported entry holds at most this much text; the rest of a contact
// (a hostile file's millions of cells or properties) is left out and
// counted, so that one contact cannot fill the memory or the book.
inline constexpr qsizetype MaxImportedEntryBytes = 1024 * 1024;

class TextTable;

// The words an import writes into a note before what has no field of its
// own ("Fax serviciu: ..."): the language's, or the built-in ones.
class ImportLabels {
public:
    enum Word { Name, Phone, Mobile, Fax, Pager, Email, Address, Note, Birthday, Organization, Title, Nickname, Web,
                Categories, WordCount };

    ImportLabels();  // the built-in texts
    explicit ImportLabels(const TextTable &texts);

    const QString &operator[](Word word) const { return m_words[word]; }
    // The label of a work or home number, e-mail or address.
    QString work(Word word) const;
    QString home(Word word) const;

    bool operator==(const ImportLabels &) const = default;

private:
    QString m_words[WordCount];
    QString m_work, m_home;
};

// What a reader found in a file, in file order.
struct ContactRead {
    std::vector<TPhoneEntry> entries;
    // Parallel to entries: some of the entry's letters are not in the code
    // page and were written the nearest way it can hold them.
    std::vector<bool> transliterated;
    // Cards or rows with no name, no phone and no e-mail.
    qsizetype emptySkipped = 0;
    // The file ended inside a card or a quoted field; what came before it
    // is in entries.
    bool cut = false;
    // A phone book that ended before its count of entries, or whose count
    // is no number or too small for the entries that follow it; the
    // complete entries before that are in entries.
    bool damaged = false;
    // The character set the text was read in when it was not UTF-8 (or
    // ASCII) but found by looking at the bytes: "windows-1251", "Shift_JIS".
    QString encoding;
    // A CSV file without a header row, read by what its columns hold.
    bool headerless = false;
    // Lines before a CSV file's header row (a note the export put first).
    qsizetype linesBeforeHeader = 0;
    // LDIF entries that are no person: groups, organisational units, the
    // directory's own entries.
    qsizetype notPeople = 0;
    // Entries shortened to the size one entry may have; the rest of their
    // text was left out.
    qsizetype shortened = 0;
};

// What a telephone number is for, as far as the entry's fields care.
enum class PhoneKind { Voice, Cell, Fax, Pager };

// Gathers one contact's texts as a reader meets them and turns them into an
// entry: the most preferred (else the first) cell phone to mobile, voice
// phone to phone, and so on; whatever has no field of its own goes to the
// note as "label: value", in the order met.
class ContactBuilder {
public:
    // A preference of 1 is the strongest; numbers without one come after.
    static constexpr int NoPreference = INT_MAX;

    void setName(const QString &text);
    // Used only when no name was set.
    void setNameFallback(const QString &text);
    void addPhone(const QString &label, const QString &text, bool cell);
    // A fax or pager number takes the phone field only when the contact has
    // no other number.
    void addPhone(const QString &label, const QString &text, PhoneKind kind, int preference);
    void addEmail(const QString &label, const QString &text);
    // The most preferred (else the first) address takes the field.
    void addAddress(const QString &label, const QString &text, int preference = NoPreference);
    void addNote(const QString &label, const QString &text);
    void addOther(const QString &label, const QString &text);
    bool isEmpty() const;

    // Who may stop the import while an entry is made (throws ImportCancelled).
    void setProgress(ImportProgress *progress) { m_progress = progress; }
    // The words it writes into the note; the built-in ones until set.
    void setLabels(const ImportLabels &labels) { m_nameLabel = labels[ImportLabels::Name]; }
    // Appends the entry to read (or counts it as empty) and starts over.
    void finish(ContactRead &read);

private:
    // A number or an address that may yet take a field; until then it
    // keeps its place among the extras.
    struct Held {
        QString label, text;
        int preference = NoPreference;
        qsizetype slot = -1;
        bool held() const { return slot >= 0; }
    };
    void hold(Held &held, const QString &label, const QString &text, int preference);
    void releaseToNote(Held &held);
    void placeHeld();
    void clear();
    void addToField(int field, const QString &label, const QString &text);
    // The part of the text that fits in what is left of the size an entry
    // may have; once something is cut, the contact counts as shortened.
    QString bounded(const QString &text);

    QString m_name;
    QString m_nameLabel;  // empty: the built-in one
    QString m_fallbackName;
    QString m_fields[FieldCount];
    bool m_has[FieldCount] = {};
    QStringList m_extras;
    Held m_voice, m_cell, m_otherPhone, m_address;
    bool m_any = false;
    qsizetype m_size = 0;
    bool m_shortened = false;
    ImportProgress *m_progress = nullptr;
};

// Joins the non-empty parts with ", ".
QString joinParts(const QStringList &parts);

// One postal address met in pieces: "Street, Postal code City, Region,
// Country", empty parts left out. The whole address a file also writes
// (formatted again from the same parts) is used only when it has no parts,
// so the address is never written twice.
struct PostalAddress {
    QStringList street;
    QString city, postalCode, region, country, whole;

    bool isEmpty() const;
    QString text() const;
};

// Text of a value in a named character set; without one (or with one Qt does
// not know), UTF-8 when the bytes are valid UTF-8, the code page otherwise.
QString decodeValue(std::string_view bytes, std::string_view charset = {});

} // namespace carnetix
