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
    for (QLineEdit *box : {m_form2->Edit1, m_form2->Edit2, m_form2->Edit3, m_form2->Edit4, m_form2->Edit5,
                           m_form2->Edit6, m_form2->Edit7})
        box->clear();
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
    showStoredText(m_form2->Edit1, decodeText(m_list->field(row, FieldName)));
    showStoredText(m_form2->Edit2, decodeText(m_list->field(row, FieldPhone)));
    showStoredText(m_form2->Edit3, decodeText(m_list->field(row, FieldMobile)));
    showStoredText(m_form2->Edit4, decodeText(m_list->field(row, FieldAddress)));
    showStoredText(m_form2->Edit5, decodeText(m_list->field(row, FieldNote)));
    showStoredText(m_form2->Edit7, decodeText(m_list->field(row, FieldEmail)));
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
