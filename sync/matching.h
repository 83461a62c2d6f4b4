#pragma once

#include "core/phoneentry.h"

#include <vector>

namespace carnetix {

// Which remembered card each entry of the book is. The book keeps no card
// addresses, so entries are found by what they hold: first those that are
// exactly as last synced, then those edited here since, by the fields they
// still share with what was synced.
struct Pairing {
    std::vector<int> recordOfEntry;  // -1: new in the book
    std::vector<int> entryOfRecord;  // -1: deleted from the book
};

Pairing pairEntries(const std::vector<TPhoneEntry> &entries, const std::vector<const TPhoneEntry *> &synced);

} // namespace carnetix
