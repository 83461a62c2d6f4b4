#pragma once

#include "sync/syncengine.h"

namespace carnetix {

class PhoneList;

// Brings the list to the book a sync handed back, changing only what the
// sync changed: rows deleted, fields rewritten in place, new entries
// appended; then one sort when the list sorts itself. The list must hold
// the rows the sync started from, in the same order.
void applyOutcome(PhoneList &list, const SyncOutcome &outcome);

} // namespace carnetix
