#include "ui/undo/listhistory.h"

#include "core/phonelist.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace carnetix {

namespace {

// One step: the change has already been made when it is pushed.
class ListCommand : public QUndoCommand {
public:
    ListCommand(ListHistory *history, ListEdit what, ListChange &&change)
        : m_history(history), m_what(what), m_change(std::move(change))
    {
    }
    ListEdit what() const { return m_what; }

    void undo() override { emit m_history->restored(m_change.undo(*m_history->list())); }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        emit m_history->restored(m_change.redo(*m_history->list()));
    }

private:
    ListHistory *m_history;
    ListEdit m_what;
    ListChange m_change;
    bool m_pushed = true;
};

} // namespace

ListHistory::ListHistory(PhoneList *list, QObject *parent)
    : QObject(parent), m_list(list), m_stack(new QUndoStack(this))
{
    connect(m_stack, &QUndoStack::indexChanged, this, &ListHistory::changed);
}

void ListHistory::setTexts(const Texts &texts)
{
    m_texts = texts;
    emit changed();
}

void ListHistory::push(ListEdit what, ListChange &&change)
{
    if (!change.empty())
        m_stack->push(new ListCommand(this, what, std::move(change)));
}

bool ListHistory::canUndo() const
{
    return m_stack->canUndo();
}

bool ListHistory::canRedo() const
{
    return m_stack->canRedo();
}

void ListHistory::undo()
{
    m_stack->undo();
}

void ListHistory::redo()
{
    m_stack->redo();
}

QString ListHistory::named(const QString &verb, int command) const
{
    if (command < 0 || command >= m_stack->count())
        return verb;
    const auto *step = static_cast<const ListCommand *>(m_stack->command(command));
    return verb + QLatin1Char(' ') + m_texts.names[std::size_t(step->what())];
}

QString ListHistory::undoText() const
{
    return named(m_texts.undo, m_stack->index() - 1);
}

QString ListHistory::redoText() const
{
    return named(m_texts.redo, m_stack->index());
}

} // namespace carnetix
