// The add, edit and delete commands of the main window.
#include "ui/main/tform1.h"

#include "core/codepage.h"
#include "core/entrycommands.h"
#include "core/phonelist.h"
#include "ui/add/tform2.h"
#include "ui/dialogs.h"
#include "ui/edits.h"
#include "ui/undo/listhistory.h"

#include <QComboBox>

namespace carnetix {

void TForm1::SpeedButton1Click()
{
    m_form2->EditMode = false;
    for (int f = 0; f < FieldCount; ++f)
        m_form2->fieldBox(f)->clear();
    m_form2->Edit6->clear();
    m_form2->ComboBox1->setCurrentIndex(0);
    m_form2->ComboBox2->setEditText(QString());
    m_form2->setWindowTitle(text(TextLine::AddCaption));
    m_form2->showModal();
}

void TForm1::SpeedButton3Click()
{
    const int row = m_list->selectedRow();
    if (row < 0)
        return;
    m_form2->EditMode = true;
    for (int f = 0; f < FieldCount; ++f)
        showStoredText(m_form2->fieldBox(f), decodeText(m_list->field(row, f)));
    m_form2->setWindowTitle(text(TextLine::EditCaption) + m_form2->Edit1->text());
    m_form2->showModal();
}

void TForm1::SpeedButton2Click()
{
    const int row = m_list->selectedRow();
    if (row < 0)
        return;
    const QString question = DeletePrompt + QStringLiteral(" \"") + decodeText(m_list->entry(row).name())
                             + QStringLiteral("\" ?");
    if (!Dialogs::current().question(question))
        return;
    m_history->record(ListEdit::Delete, [this] { removeSelected(*m_list); });
}

} // namespace carnetix
