#include "core/entrycommands.h"

#include "core/phonelist.h"

#include <QPersistentModelIndex>

namespace carnetix {

namespace {

// Sets the fields after the name. While automatic sorting is on, the list
// must end sorted on the final texts, whichever field it sorts by.
void writeFieldsAfterName(PhoneList &list, int row, const TPhoneEntry &entry)
{
    for (int field = FieldPhone; field < FieldCount; ++field)
        list.setField(row, field, entry.fields[field]);
    if (list.autoSort() && list.sortColumn() != FieldName)
        list.sortByField(list.sortColumn());
}

} // namespace

void addEntry(PhoneList &list, const TPhoneEntry &entry)
{
    const int selected = list.selectedRow();
    int row;
    if (selected >= 0) {
        list.insertEmptyRow(selected);  // the selected row moves down, still selected
        row = selected;
    } else {
        row = list.appendEmptyRow();
    }
    row = list.setName(row, entry.name());
    writeFieldsAfterName(list, row, entry);

    const int now = list.selectedRow();
    if (now > 0)
        list.selectRow(now - 1);
}

void rewriteSelected(PhoneList &list, const TPhoneEntry &entry)
{
    const int selected = list.selectedRow();
    if (selected < 0)
        return;
    const int row = list.setName(selected, entry.name());
    writeFieldsAfterName(list, row, entry);
}

void removeSelected(PhoneList &list)
{
    const int removed = list.selectedRow();
    if (removed < 0)
        return;
    list.removeEntry(removed);
    if (removed > 0)
        list.selectRow(removed < list.count() ? removed : removed - 1);
}

void moveEntry(PhoneList &list, int source, int target)
{
    const int at = target > source ? target + 1 : target;
    list.insertEmptyRow(at);
    const int from = at <= source ? source + 1 : source;
    // The copy's name may re-sort the list and move the source with it.
    const QPersistentModelIndex sourceRow(list.index(from, 0));
    list.copyRow(from, at);
    list.removeEntry(sourceRow.row());
    list.selectRow(target);
}

} // namespace carnetix
