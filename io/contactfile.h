#pragma once

#include "io/contactread.h"
#include "io/importprogress.h"

#include <QString>
#include <string>
#include <string_view>

namespace carnetix {

class PhoneList;
class TextTable;

// Larger files are refused before they are read.
inline constexpr qint64 MaxContactFileSize = 64 * 1024 * 1024;

// The whole file; throws FileOpenError when it cannot be read and
// ImportError when it is too large.
std::string readContactFile(const QString &path);

// Reads a file by its content: a Carnetix phone book (the program's own
// file, its backup or a copy) by its structure, its entries byte for byte;
// a vCard has a line BEGIN:VCARD among its first lines; anything else is
// tried as CSV; UTF-16 is known with or without its byte order mark. Throws ImportError for binary data and for text that
// is neither.
// With a progress, a reader says how far it got and stops (ImportCancelled)
// when asked to.
ContactRead readContacts(std::string_view bytes, ImportProgress *progress = nullptr,
                         const NoteLabels &labels = NoteLabels());

struct ImportSummary {
    qsizetype added = 0;
    qsizetype identical = 0;       // all six fields equal to an entry's
    qsizetype emptySkipped = 0;
    qsizetype transliterated = 0;  // added entries with letters written the nearest way
    qsizetype shortened = 0;
    bool cut = false;
    bool damaged = false;  // a phone book that ended early or is damaged
    QString encoding;
    bool headerless = false;
};

// Appends the entries that are not already in the list or earlier in the
// import (all six fields equal), in file order, then sorts when automatic
// sorting is on.
ImportSummary appendImported(PhoneList &list, ContactRead &&read);

// The text of the box shown after an import, from the language table.
QString importReport(const ImportSummary &summary, const TextTable &texts);

// VCard is vCard 4.0.
enum class ContactFormat { VCard, Csv, VCard3 };

// The format a file name asks for by its suffix (a vCard name with the CSV
// choice gives vCard 3.0); chosen when it has none that says otherwise.
ContactFormat formatForName(const QString &path, ContactFormat chosen);

// Writes every entry in list order, UTF-8, through a temporary file and a
// rename. Throws FileCreateError.
void exportContacts(const QString &path, const PhoneList &list, ContactFormat format);

} // namespace carnetix
