#pragma once

#include "core/entrystore.h"
#include "core/podvector.h"

#include <string>
#include <variant>
#include <vector>

namespace carnetix {

class PhoneList;

// What one command did to a PhoneList, step by step, with what it takes to
// run the steps backwards and forwards again. Rows are kept by place: a
// change is undone on the list exactly as the command left it, and redone on
// the list exactly as it found it.
class ListChange {
public:
    bool empty() const { return m_steps.empty(); }

    // Both leave the selection as it was on that side of the change and
    // return its row (-1 for none).
    int undo(PhoneList &list);
    int redo(PhoneList &list);

private:
    friend class PhoneList;
    friend class ChangeRecorder;

    // Rows that came in at a place; their texts are kept while undone.
    struct RowsIn {
        int at;
        int count;
        EntryStore rows;
    };
    // Rows that went, with their texts.
    struct RowsOut {
        int at;
        EntryStore rows;
    };
    struct FieldSet {
        int row;
        int field;
        std::string before;
        std::string after;
    };
    struct RowMoved {
        int from;
        int to;
    };
    // Row i came from place order[i].
    struct Reordered {
        PodVector<int> order;
    };
    using Step = std::variant<RowsIn, RowsOut, FieldSet, RowMoved, Reordered>;

    std::vector<Step> m_steps;
    int m_selectedBefore = -1;
    int m_selectedAfter = -1;
};

// While one lives, every change of the list's rows is noted; take() ends the
// notes. Image changes are not rows' changes: they mark the selection.
class ChangeRecorder {
public:
    explicit ChangeRecorder(PhoneList &list);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder &) = delete;
    ChangeRecorder &operator=(const ChangeRecorder &) = delete;

    ListChange take();

private:
    PhoneList &m_list;
    ListChange m_change;
    bool m_recording = true;
};

} // namespace carnetix
