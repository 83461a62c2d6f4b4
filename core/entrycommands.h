#pragma once

#include "core/phoneentry.h"

namespace carnetix {

class PhoneList;

// What the entry dialog's "Ok" and the delete command do to the main list.

// Adds the entry above the selected row, or at the end when none is
// selected; then the row above the selected one becomes selected.
void addEntry(PhoneList &list, const TPhoneEntry &entry);

// Writes all six fields into the selected row; nothing without one.
void rewriteSelected(PhoneList &list, const TPhoneEntry &entry);

// Removes the selected row. The row that followed it becomes selected (the
// new last row when it was last); after removing the first row nothing is.
void removeSelected(PhoneList &list);

// Moves the row at source by drag and drop onto the row at target: a copy
// goes below the target when dragging downwards and above it otherwise, the
// source goes, and the row now at target becomes selected.
void moveEntry(PhoneList &list, int source, int target);

} // namespace carnetix
