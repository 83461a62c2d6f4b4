#pragma once

#include "io/csvcolumns.h"

#include <QString>
#include <string>
#include <vector>

namespace carnetix {

// How a CSV file's columns are read: from its header row's names, or, for a
// file without one, from what the columns hold.
struct CsvLayout {
    struct Column {
        CsvRole role = CsvRole::Other;
        QString label;           // as written, for the note
        int labelColumn = -1;    // "Phone 1 - Label" beside "Phone 1 - Value"
        int address = -1;        // index into addresses, for address parts
        bool severalValues = false;  // values joined by " ::: "
    };
    struct Address {
        QString label;
        int labelColumn = -1;
    };
    std::vector<Column> columns;
    std::vector<Address> addresses;  // in the order of their first column
    bool headerRow = true;

    // True when some column holds a name, a phone or an e-mail.
    bool knowsContacts() const;
};

// The layout a header row names.
CsvLayout layoutOfHeader(const std::vector<QString> &names);

// The layout of a file whose first row names no column the reader knows, by
// what most cells of each column hold in the rows after it (an e-mail has
// "@", a phone is digits and separators, a name is letters). The first row
// is data when it fits those columns, else a header in names not known.
// Columns that hold no phones and no e-mails: an empty layout.
// Columns without a heading are labelled columnLabel, its %1 their number.
CsvLayout layoutOfContent(const std::vector<QString> &first, const std::vector<std::vector<QString>> &rows,
                          const QString &columnLabel);

} // namespace carnetix
