/*
 * Applies a sync result to the phone list in steps that depend on their order: delete, rewrite,
 * append, sort. The origin numbers refer to the rows before any deletion, so they are translated
 * to the shifted rows before fields are written.
 */
#include "sync/applyoutcome.h"

#include "core/phonelist.h"

#include <QScopeGuard>

namespace carnetix {

void applyOutcome(PhoneList &list, const SyncOutcome &outcome)
{
    const int rows = list.count();
    std::vector<bool> kept(std::size_t(rows), false);
    for (int from : outcome.origin)
        if (from >= 0 && from < rows)
            kept[std::size_t(from)] = true;

    // Rows stay where they are while the changes go in; one sort at the end.
    const bool autoSort = list.autoSort();
    list.setAutoSort(false);
    // Puts the setting back on each way out, an exception included.
    const auto restore = qScopeGuard([&] { list.setAutoSort(autoSort); });

    // Runs from the end so that a removal does not shift the rows still to be checked.
    for (int r = rows - 1; r >= 0; --r)
        if (!kept[std::size_t(r)])
            list.removeEntry(r);
    // With four rows and row 1 deleted this holds 0, -1, 1, 2.
    std::vector<int> placeNow(std::size_t(rows), -1);
    for (int r = 0, place = 0; r < rows; ++r)
        if (kept[std::size_t(r)])
            placeNow[std::size_t(r)] = place++;

    bool renamed = false;
    std::vector<TPhoneEntry> added;
    for (std::size_t i = 0; i < outcome.entries.size(); ++i) {
        const TPhoneEntry &entry = outcome.entries[i];
        const int from = i < outcome.origin.size() ? outcome.origin[i] : -1;
        if (from < 0 || from >= rows) {
            added.push_back(entry);
            continue;
        }
        const int row = placeNow[std::size_t(from)];
        for (int f = 0; f < FieldCount; ++f)
            if (list.field(row, f) != entry.fields[std::size_t(f)]) {
                list.setField(row, f, entry.fields[std::size_t(f)]);
                renamed = renamed || f == FieldName;
            }
    }
    // Asked before the vector is moved from.
    const bool appended = !added.empty();
    list.appendEntries(std::move(added));
    if (autoSort && (renamed || appended))
        list.sortByField(list.sortColumn());
}

} // namespace carnetix
