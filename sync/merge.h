#pragma once

#include "core/phoneentry.h"

#include <vector>

namespace carnetix {

struct Merged {
    TPhoneEntry entry;
    std::vector<int> conflicts;  // fields changed on both sides, differently
};

// Three-way merge of one entry: a field changed on one side takes that
// side's value. A field changed on both sides keeps the value from here, and
// the server's value goes to the note after "Conflict sincronizare: ".
Merged mergeEntry(const TPhoneEntry &base, const TPhoneEntry &local, const TPhoneEntry &server);

} // namespace carnetix
