#pragma once

#include "io/contactread.h"

#include <string>
#include <string_view>

namespace carnetix {

class PhoneList;

// Reads every card of a vCard file (4.0, 3.0 and the 2.1 that phones write).
ContactRead readVCards(std::string_view bytes);

// The list as vCard 4.0, UTF-8, one card per entry in list order.
std::string vcardText(const PhoneList &list);

} // namespace carnetix
