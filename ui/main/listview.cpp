#include "ui/main/listview.h"

#include <QHeaderView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace carnetix {

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

ListView::ListView(QWidget *parent)
    : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // keeps a million rows instant
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setHighlightSections(false);
    header()->setSortIndicatorShown(false);
    // The selection stays visible when the list loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    m_scrollTimer.setInterval(50);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { autoScrollTick(); });
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        endDrag();  // the release that follows is an ordinary one
        m_pressedOnRow = false;
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && model() && model()->rowCount() > 0
        && !selectionModel()->hasSelection() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // With nothing selected the first step selects the row the keyboard
        // is on (the first one when it is on none), not the one after it.
        const QModelIndex current = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
        setCurrentIndex(current);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit characterTyped(text);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);  // a press selects the row, as a click
    m_pressedOnRow = m_rowDragging && event->button() == Qt::LeftButton
                     && indexAt(event->position().toPoint()).isValid();
    m_pressPos = event->position().toPoint();
}

void ListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressedOnRow && !m_dragging && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_target = QPersistentModelIndex();
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    // A row pressed for a drag stays selected: the view's own move handling
    // would select the row under the pointer, and the drag take that one.
    if (m_dragging)
        trackDrag(pos);
    else if (!m_pressedOnRow)
        QTreeView::mouseMoveEvent(event);
}

void ListView::trackDrag(const QPoint &pos)
{
    m_dragPos = pos;
    const QRect area = viewport()->rect();
    if (area.contains(pos)) {
        const QModelIndex under = indexAt(pos);
        if (under.isValid())
            m_target = under.siblingAtColumn(0);
        setTargetShown(true);
    } else {
        setTargetShown(false);  // the row stays the target for a later drop
    }
    const int edge = qMax(8, sizeHintForRow(0));  // about one row
    const bool nearEdge = pos.x() >= area.left() && pos.x() <= area.right()
                          && (pos.y() < area.top() + edge || pos.y() > area.bottom() - edge);
    if (nearEdge && !m_scrollTimer.isActive())
        m_scrollTimer.start();
    else if (!nearEdge)
        m_scrollTimer.stop();
}

void ListView::autoScrollTick()
{
    if (!m_dragging) {
        m_scrollTimer.stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int step = m_dragPos.y() < viewport()->height() / 2 ? -1 : 1;
    const int before = bar->value();
    bar->setValue(before + step * bar->singleStep());
    if (bar->value() == before)
        return;
    // The pointer now lies over another row: it becomes the target.
    const QPoint inside(m_dragPos.x(), qBound(0, m_dragPos.y(), viewport()->height() - 1));
    const QModelIndex under = indexAt(inside);
    if (under.isValid())
        m_target = under.siblingAtColumn(0);
    setTargetShown(true);
}

void ListView::endDrag()
{
    m_dragging = false;
    m_scrollTimer.stop();
    m_target = QPersistentModelIndex();
    setTargetShown(false);
    viewport()->unsetCursor();
}

void ListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        m_pressedOnRow = false;
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    const bool overList = viewport()->rect().contains(event->position().toPoint());
    const int target = m_target.isValid() ? m_target.row() : -1;
    m_pressedOnRow = false;
    endDrag();
    if (overList)
        emit rowDropped(target);
}

int ListView::shownDropTarget() const
{
    return m_targetShown && m_target.isValid() ? m_target.row() : -1;
}

void ListView::setTargetShown(bool shown)
{
    m_targetShown = shown;
    viewport()->update();
}

void ListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    if (m_targetShown && m_target.isValid() && index.row() == m_target.row()) {
        painter->save();
        QColor mark = palette().color(QPalette::Highlight);
        painter->setPen(QPen(mark, 2));
        mark.setAlpha(60);
        painter->setBrush(mark);
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

} // namespace carnetix
