#pragma once

#include <QString>
#include <QStringView>

namespace carnetix {

// What a CSV column holds, known from its name.
enum class CsvRole : unsigned char {
    Other,     // labelled into the note
    Skip,      // read with another column, or machine data
    Name,      // the whole name
    First,     // name parts, joined in this order
    Middle,
    Last,
    Phone,
    Mobile,
    Fax,       // fax, pager, telex: never the phone; labelled into the note
    Email,
    Street,    // address parts, joined per address
    City,
    PostalCode,
    Region,
    Country,
    Address,   // a whole address
    Note,
    Groups,    // "* myContacts ::: Friends"
};

// The address a part belongs to: home, business, other, or numbered (Google).
enum class CsvPlace : unsigned char { None, Home, Business, Other };

struct CsvColumn {
    CsvRole role = CsvRole::Other;
    CsvPlace place = CsvPlace::None;
};

// The column a mail program, webmail or phone export names so, in any of the
// languages the table knows; Other when it is none of them.
CsvColumn csvColumnOf(QStringView name);

// A column name as the table keys it: trimmed, lower case, without accents
// (so "Adresa de e-mail" matches "Adresă de e-mail").
QString csvColumnKey(QStringView name);

} // namespace carnetix
