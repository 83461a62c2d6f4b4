#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

namespace carnetix {

// Draws the thin grid lines of a report list.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// A report-style list over a table model: one row per entry, whole-row
// selection, grid lines, headers the user can drag. Reports typed characters
// and Enter to its window instead of acting on them itself.
//
// With row dragging on, pressing a row and moving drags it within the list:
// the row under the pointer becomes the drop target (the empty part keeps the
// last one), and releasing over the list reports the drop. Esc cancels the
// drag; near the top or bottom edge the list scrolls, one row a tick.
class ListView : public QTreeView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);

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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    void setTargetShown(bool shown);
    void trackDrag(const QPoint &pos);
    void endDrag();
    void autoScrollTick();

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
