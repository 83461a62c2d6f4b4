#pragma once

#include "io/contactread.h"
#include "io/importprogress.h"

#include <string>
#include <string_view>

namespace carnetix {

class PhoneList;

// Reads a CSV file whose first row names the columns; comma, semicolon or
// tab separated. Throws ImportError when no column is one it knows.
ContactRead readCsv(std::string_view bytes, ImportProgress *progress = nullptr,
                    const NoteLabels &labels = NoteLabels());

// The list as CSV, UTF-8: a header row, then one row per entry.
std::string csvText(const PhoneList &list);

} // namespace carnetix
