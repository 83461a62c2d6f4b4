#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

class QHeaderView;

namespace carnetix {

// Draws a report list's cells with their thin grid lines. Laying out a
// cell's text costs far more than drawing it, and an edit repaints every row
// on screen though most texts stay: each cell is drawn once into a pixmap
// kept by everything it shows, and copied from there while it is kept.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    // The cell drawn straight onto the painter.
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
};

// A report-style list over a table model: one row per entry, all rows of one
// height, whole-row selection, grid lines, headers the user can drag. Its work
// is that of the rows on screen: it keeps nothing per row, so inserting or
// removing a row costs the same in a list of ten or of ten million. Reports
// typed characters and Enter to its window instead of acting on them itself.
//
// With row dragging on, pressing a row and moving drags it within the list:
// the row under the pointer becomes the drop target (the empty part keeps the
// last one), and releasing over the list reports the drop. Esc cancels the
// drag; near the top or bottom edge the list scrolls, one row a tick.
class ListView : public QAbstractItemView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    void setModel(QAbstractItemModel *model) override;
    QHeaderView *header() const { return m_header; }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int rowHeight() const;
    int sizeHintForRow(int row) const override;

    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    void setRowDragging(bool on) { m_rowDragging = on; }
    bool isDragging() const { return m_dragging; }
    // The row highlighted as drop target, -1 when none is shown.
    int shownDropTarget() const;

signals:
    // A character with a code of 32 or more was typed.
    void characterTyped(const QString &text);
    void enterPressed();
    // A dragged row was released over the list; -1 when it never passed over a row.
    void rowDropped(int target);
    // Ctrl+Up (-1) or Ctrl+Down (+1) in a list whose rows may be dragged.
    void rowMoveWanted(int step);
    // Shift+F10 or the Menu key: the pop-up menu, at pos in the viewport.
    void menuKeyPressed(const QPoint &pos);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void reset() override;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int rowCount() const;
    int topRow() const;
    int rowAt(int y) const;  // -1 outside the rows
    int fullRowsShown() const;
    void drawRow(QPainter &painter, const QStyleOptionViewItem &base, int row) const;
    void forgetRowHeight() { m_rowHeight = 0; }
    // Scroll ranges and the header after the rows or columns changed.
    void relayout();

    void setTargetShown(bool shown);
    void trackDrag(const QPoint &pos);
    void endDrag();
    void autoScrollTick();

    QHeaderView *m_header;
    mutable int m_rowHeight = 0;  // measured on the first row, 0 until then
    bool m_rowDragging = false;
    bool m_pressedOnRow = false;
    bool m_dragging = false;
    bool m_targetShown = false;
    QPoint m_pressPos;
    QPoint m_dragPos;
    QTimer m_scrollTimer;
    QPersistentModelIndex m_target;
};

} // namespace carnetix
