/*
 * Collects the edits made to a phone list as steps, then plays them backwards to undo and forwards
 * to redo. While a recorder is active the list points at the change inside it; take() detaches the
 * two and hands the change over. Undo and redo must alternate, because removed rows pass between
 * the step and the list.
 */
#include "core/undo/listchange.h"

#include "core/phonelist.h"

namespace carnetix {

namespace {

// Merges the lambdas into one visitor, so a kind of step without a handler does not compile.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// GCC deduces this by itself (C++20 aggregate deduction); clang 16 does not.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Needs each index exactly once, since back starts uninitialized. {2, 0, 1} gives {1, 2, 0}.
PodVector<int> inverse(const PodVector<int> &order)
{
    PodVector<int> back;
    back.resizeUninitialized(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        back[std::size_t(order[i])] = int(i);
    return back;
}

void restoreSelection(PhoneList &list, int row)
{
    if (row >= 0)
        list.selectRow(row);
    else
        list.clearSelection();
}

} // namespace

int ListChange::undo(PhoneList &list)
{
    // Last step first: a step's row numbers fit only the list as that step left it.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        std::visit(Overloaded{
                       [&](RowsIn &s) {
                           // Copy before removing, or redo would have nothing to insert.
                           s.rows = list.store().copyRows(std::size_t(s.at), std::size_t(s.count));
                           list.removeRows(s.at, s.count);
                       },
                       [&](RowsOut &s) { list.insertRows(s.at, s.rows); },
                       [&](FieldSet &s) { list.writeField(s.row, s.field, s.before); },
                       [&](RowMoved &s) { list.moveRow(s.to, s.from); },
                       [&](Reordered &s) { list.applyOrder(inverse(s.order)); },
                   },
                   *step);
    }
    restoreSelection(list, m_selectedBefore);
    return m_selectedBefore;
}

int ListChange::redo(PhoneList &list)
{
    // The order is passed as a copy, because a later undo still needs the step's own.
    for (Step &step : m_steps) {
        std::visit(Overloaded{
                       [&](RowsIn &s) {
                           list.insertRows(s.at, s.rows);
                           s.rows = EntryStore();  // the list holds them again
                       },
                       [&](RowsOut &s) { list.removeRows(s.at, int(s.rows.count())); },
                       [&](FieldSet &s) { list.writeField(s.row, s.field, s.after); },
                       [&](RowMoved &s) { list.moveRow(s.from, s.to); },
                       [&](Reordered &s) { list.applyOrder(PodVector<int>(s.order)); },
                   },
                   step);
    }
    restoreSelection(list, m_selectedAfter);
    return m_selectedAfter;
}

ChangeRecorder::ChangeRecorder(PhoneList &list) : m_list(list)
{
    if (m_list.m_recording) {
        m_recording = false;  // an outer recorder already takes every step
        return;
    }
    m_change.m_selectedBefore = m_list.selectedRow();
    m_list.m_recording = &m_change;
}

ChangeRecorder::~ChangeRecorder()
{
    // Without take() the steps are dropped, but the edits stay in the list.
    if (m_recording)
        m_list.m_recording = nullptr;
}

ListChange ChangeRecorder::take()
{
    // The selection is read here, after the last edit. An inner recorder skips this, as its steps
    // went to the outer one.
    if (m_recording) {
        m_list.m_recording = nullptr;
        m_recording = false;
        m_change.m_selectedAfter = m_list.selectedRow();
    }
    return std::move(m_change);
}

} // namespace carnetix
