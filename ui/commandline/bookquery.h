#pragma once

#include <QString>
#include <string_view>
#include <vector>

namespace carnetix {

class PhoneList;

// The rows, top first, of the entries that have an e-mail address and whose
// name, e-mail, phone or mobile holds the text in any letter case (an empty
// text: every such entry).
std::vector<int> queryRows(const PhoneList &list, std::string_view text);

// The answer a mail client reads for address completion: a first line of
// its own, then "e-mail<TAB>name<TAB>phone" per entry (the mobile when there
// is no phone).
QString muttQueryText(const PhoneList &list, const std::vector<int> &rows);

} // namespace carnetix
