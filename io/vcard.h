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
ContactRead readVCards(std::string_view bytes, ImportProgress *progress = nullptr,
                       const ImportLabels &labels = ImportLabels());

enum class VCardVersion { V30, V40 };

// The list as vCard, UTF-8, one card per entry in list order. Each card's
// UID comes from its six fields (and, for identical entries, how many came
// before), so an unchanged entry keeps it from one export to the next.
std::string vcardText(const PhoneList &list, VCardVersion version);
std::string vcardText(const PhoneList &list);  // 4.0

// One entry as a card of its own with the given UID.
std::string vcardCard(const TPhoneEntry &entry, std::string_view uid, VCardVersion version);

// The first card of the text with the properties that the entry's six fields
// are read from set to its values; every other line stays as it was, so a
// photo, a birthday or a third number survive. Reading the result gives the
// entry back, but for a note that leaves out what the card's other
// properties add to it (they are still added) and for a field whose next
// property of the same kind takes its place when it is emptied.
std::string editVCardFields(std::string_view card, const TPhoneEntry &entry,
                            const ImportLabels &labels = ImportLabels());

} // namespace carnetix
