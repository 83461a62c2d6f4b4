// The add, edit and delete commands of the main window.
#include "ui/main/tform1.h"

#include "core/codepage.h"
#include "core/entrycommands.h"
#include "core/phonelist.h"
#include "ui/add/tform2.h"
#include "ui/dialogs.h"
#include "ui/undo/listhistory.h"

namespace carnetix {

// Adding and editing share the one m_form2, so each command sets mode, fields and caption afresh
// before showing it.
void TForm1::SpeedButton1Click()
{
    m_form2->setEditMode(false);
    m_form2->clear();
    m_form2->setWindowTitle(text(TextLine::AddCaption));
    m_form2->showModal();
}

void TForm1::SpeedButton3Click()
{
    editRow(m_list->selectedRow());
}

// The dialog's "Ok" rewrites the selected row: row is that one.
void TForm1::editRow(int row)
{
    // With nothing selected the row is negative and no dialog opens; SpeedButton3Click leaves that
    // check to this line.
    if (row < 0 || row >= m_list->count())
        return;
    const TPhoneEntry &entry = m_list->entry(row);
    m_form2->setEditMode(true);
    m_form2->setEntry(entry);
    m_form2->setWindowTitle(text(TextLine::EditCaption) + decodeText(entry.name()));
    m_form2->showModal();
}

void TForm1::SpeedButton2Click()
{
    const int row = m_list->selectedRow();
    if (row < 0)
        return;
    // With the start-up prompt and an entry named Ana this asks: Chiar vrei sa stergi
    // inregistrarea "Ana" ?
    const QString question = m_messages.deletePrompt + QStringLiteral(" \"") + decodeText(m_list->entry(row).name())
                             + QStringLiteral("\" ?");
    if (!Dialogs::current().question(question))
        return;
    // The removal goes by the list's selection, not by row, which only served the question; it
    // runs inside record so that the history covers it.
    m_history->record(ListEdit::Delete, [this] { removeSelected(*m_list); });
}

} // namespace carnetix
