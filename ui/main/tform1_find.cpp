// Finding, filtering and ordering in the main window.
#include "ui/main/tform1.h"

#include "core/codepage.h"
#include "core/entrycommands.h"
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "ui/edits.h"
#include "ui/main/listview.h"
#include "ui/main/panesplitter.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>

namespace carnetix {

namespace {

// Selects the row and scrolls it fully into view; the keyboard goes on from it.
void selectAndShow(PhoneList &list, ListView &view, int row)
{
    list.selectRow(row);
    const QModelIndex index = list.index(row, 0);
    list.selection()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view.scrollTo(index, QAbstractItemView::EnsureVisible);
}

void appendTyped(QLineEdit &box, const QString &typed)
{
    box.setText(box.text() + typed);
    box.setCursorPosition(int(box.text().size()));
    box.setFocus(Qt::OtherFocusReason);
}

} // namespace

void TForm1::Edit1Change()
{
    const int row = m_list->findPrefix(encodeText(Edit1->text()));
    if (row >= 0)
        selectAndShow(*m_list, *ListView1, row);
}

void TForm1::Edit1Enter()
{
    SpeedButton3Click();  // the row the typed text found
}

void TForm1::showRow(int row)
{
    if (row >= 0 && row < m_list->count())
        selectAndShow(*m_list, *ListView1, row);
}

void TForm1::ListView1KeyPress(const QString &typed)
{
    appendTyped(*Edit1, typed);
}

void TForm1::Edit2Change()
{
    const QString text = Edit2->text();
    if (text.isEmpty()) {
        showFilterPane(false);
        return;
    }
    showFilterPane(true);
    m_filter->rebuild(*m_list, encodeText(text));
}

void TForm1::CheckBox1Click()
{
    const bool every = CheckBox1->isChecked();
    m_filter->setEveryField(every);
    // Where it was found says the number too: it takes the phone's place.
    ListView3->header()->setSectionHidden(FilterList::FoundColumn, !every);
    ListView3->header()->setSectionHidden(1, every);
    fitFilterNameColumn();
    if (!Edit2->text().isEmpty())
        Edit2Change();
}

void TForm1::Edit2Enter()
{
    // Only a row picked in the pane, or the pane's only row: the main list's
    // selection may be older. An empty box shows no pane.
    if (Edit2->text().isEmpty())
        return;
    if (!ListView3->selectionModel()->hasSelection() && m_filter->rowCount() == 1)
        ListView3->setCurrentIndex(m_filter->index(0, 0));
    editPaneRow(selectedPaneRow());
}

void TForm1::ListView3Enter()
{
    editPaneRow(selectedPaneRow());
}

int TForm1::selectedPaneRow() const
{
    const QModelIndexList rows = ListView3->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TForm1::editPaneRow(int row)
{
    if (row < 0 || row >= m_filter->rowCount())
        return;
    // The pane may not have caught up with a change yet: a row whose entry
    // is gone opens nothing, and never the main list's older selection.
    const int match = m_list->findExact(m_filter->name(row));
    if (match < 0)
        return;
    if (m_list->selectedRow() != match)
        selectAndShow(*m_list, *ListView1, match);
    editRow(match);
}

void TForm1::ListView3SelectItem(int row)
{
    if (row < 0 || row >= m_filter->rowCount())
        return;
    const int match = m_list->findExact(m_filter->name(row));
    if (match >= 0)
        selectAndShow(*m_list, *ListView1, match);
}

void TForm1::notePaneRow()
{
    const int row = selectedPaneRow();
    m_paneRow.selected = row >= 0;
    if (row >= 0) {
        m_paneRow.name = m_filter->name(row);
        m_paneRow.phone = m_filter->phone(row);
    }
    m_paneRow.scroll = ListView3->verticalScrollBar()->value();
}

void TForm1::keepPaneRow()
{
    ListView3->verticalScrollBar()->setValue(m_paneRow.scroll);
    const int row = m_paneRow.selected ? m_filter->findRow(m_paneRow.name, m_paneRow.phone) : -1;
    if (row < 0)
        return;
    // The same entry as before: the main list's selection stays where it is.
    const QModelIndex index = m_filter->index(row, 0);
    m_keepingPaneRow = true;
    ListView3->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_keepingPaneRow = false;
    ListView3->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TForm1::ListView3KeyPress(const QString &typed)
{
    appendTyped(*Edit2, typed);
}

void TForm1::Dupanume1Click()
{
    if (!m_list->autoSort()) {
        m_list->setAutoSort(true);
        m_history->record(ListEdit::Sort, [this] { m_list->sortByField(m_list->sortColumn()); });
    }
    Dupanume1->setChecked(true);
}

void TForm1::Farasortare1Click()
{
    Farasortare1->setChecked(true);
    m_list->setAutoSort(false);
}

void TForm1::ListView1ColumnClick(int field)
{
    m_list->setSortColumn(field);
    m_history->record(ListEdit::Sort, [this, field] { m_list->sortByField(field); });
}

// Ctrl+Up and Ctrl+Down: the selected row dropped on its neighbour.
void TForm1::ListView1MoveRow(int step)
{
    const int source = m_list->selectedRow();
    const int target = source + step;
    if (source < 0 || target < 0 || target >= m_list->count())
        return;
    ListView1DragDrop(target);
}

void TForm1::ListView1DragDrop(int target)
{
    const int source = m_list->selectedRow();
    if (target < 0 || source < 0)
        return;
    m_history->record(ListEdit::Move, [&] { moveEntry(*m_list, source, target); });
    ListView1Change();
    // The keyboard goes on from the moved row, and the view stays with it.
    showRow(m_list->selectedRow());
}

} // namespace carnetix
