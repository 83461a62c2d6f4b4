#pragma once

#include "core/undo/listchange.h"

#include <QObject>
#include <QString>
#include <array>

class QUndoStack;

namespace carnetix {

class PhoneList;

// The kinds of change the history names in its menu items.
enum class ListEdit { Add, Edit, Delete, Move, Sort, Import, Sync };
inline constexpr int ListEditCount = 7;

// Undo and redo for the main list, for the whole run: each command that
// changes the list runs through record() and becomes one step.
class ListHistory : public QObject {
    Q_OBJECT

public:
    explicit ListHistory(PhoneList *list, QObject *parent = nullptr);

    PhoneList *list() const { return m_list; }
    QUndoStack *stack() const { return m_stack; }

    // Runs the work; whatever it changed in the list, even when it throws
    // half-way, is one step named by what. A step that changed nothing is
    // not kept.
    template <class Work>
    void record(ListEdit what, Work &&work)
    {
        ChangeRecorder recorder(*m_list);
        try {
            work();
        } catch (...) {
            push(what, recorder.take());
            throw;
        }
        push(what, recorder.take());
    }

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The menu items' texts: "<undo> <name of the step>".
    struct Texts {
        QString undo;
        QString redo;
        std::array<QString, ListEditCount> names;
    };
    void setTexts(const Texts &texts);
    QString undoText() const;
    QString redoText() const;

signals:
    // The texts or availability of undo and redo changed.
    void changed();
    // An undo or redo put the list back; the row now selected, -1 for none.
    void restored(int selected);

private:
    void push(ListEdit what, ListChange &&change);
    QString named(const QString &verb, int command) const;

    PhoneList *m_list;
    QUndoStack *m_stack;
    Texts m_texts;
};

} // namespace carnetix
