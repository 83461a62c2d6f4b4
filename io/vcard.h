#pragma once

#include "io/contactread.h"
#include "io/importprogress.h"

#include <string>
#include <string_view>

namespace carnetix {

class PhoneList;

// A line BEGIN:VCARD among the first lines of the file.
bool looksLikeVCard(std::string_view bytes);

// Reads every card of a vCard file (4.0, 3.0 and the 2.1 that phones write).
// Lines outside cards are skipped; a card that never ends keeps what it had
// when the next one begins.
ContactRead readVCards(std::string_view bytes, ImportProgress *progress = nullptr);

enum class VCardVersion { V30, V40 };

// The list as vCard, UTF-8, one card per entry in list order. Each card's
// UID comes from its six fields (and, for identical entries, how many came
// before), so an unchanged entry keeps it from one export to the next.
std::string vcardText(const PhoneList &list, VCardVersion version);
std::string vcardText(const PhoneList &list);  // 4.0

} // namespace carnetix
