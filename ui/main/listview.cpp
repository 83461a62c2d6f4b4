#include "ui/main/listview.h"

#include "ui/style.h"

#include <QApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>

namespace carnetix {

namespace {

// Everything that decides a cell's pixels, or an empty key when the cell is
// not one to keep (a background of its own, a check box).
QString cellKey(const QStyleOptionViewItem &cell, const QBrush &ground, qreal ratio)
{
    if (ground.style() != Qt::SolidPattern || !ground.isOpaque() || cell.backgroundBrush.style() != Qt::NoBrush
        || (cell.features & QStyleOptionViewItem::HasCheckIndicator))
        return {};
    QString key = QStringLiteral("carnetix-cell");
    for (const qint64 part :
         {qint64(cell.rect.width()), qint64(cell.rect.height()), qint64(ratio * 1000), qint64(cell.state),
          qint64(cell.features), qint64(cell.displayAlignment), qint64(cell.decorationAlignment),
          qint64(cell.decorationPosition), qint64(cell.viewItemPosition), qint64(cell.textElideMode),
          qint64(cell.decorationSize.width()), qint64(cell.decorationSize.height()),
          qint64(cell.palette.cacheKey()), qint64(cell.palette.currentColorGroup()), qint64(ground.color().rgba()),
          qint64(cell.icon.isNull() ? 0 : cell.icon.cacheKey()), qint64(cell.direction)}) {
        key += QLatin1Char(':');
        key += QString::number(part);
    }
    key += QLatin1Char(':');
    key += cell.font.key();
    key += QLatin1Char(':');
    key += cell.text;
    return key;
}

} // namespace

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // What the view's background painted under the cell.
    const QBrush ground = option.palette.brush(option.palette.currentColorGroup(), QPalette::Base);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QString key = cellKey(cell, ground, ratio);
    if (key.isEmpty()) {
        paintCell(painter, option, index);
        return;
    }
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        drawn = QPixmap(option.rect.size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(ground.color());
        QPainter into(&drawn);
        QStyleOptionViewItem here = option;
        here.rect = QRect(QPoint(0, 0), option.rect.size());
        paintCell(&into, here, index);
        into.end();
        QPixmapCache::insert(key, drawn);
    }
    painter->drawPixmap(option.rect.topLeft(), drawn);
}

void GridDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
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
    : QAbstractItemView(parent)
    , m_header(new QHeaderView(Qt::Horizontal, this))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    setIconSize(QSize(16, 16));
    // One scroll step is one row: the top row is the scroll bar's value.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setStretchLastSection(false);
    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(false);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    connect(m_header, &QHeaderView::sectionResized, this, &ListView::relayout);
    connect(m_header, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionCountChanged, this, &ListView::updateGeometries);
    connect(m_header, &QHeaderView::geometriesChanged, this, &ListView::updateGeometries);

    keepSelectionVisible(this);

    m_scrollTimer.setInterval(50);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { autoScrollTick(); });
}

ListView::~ListView()
{
    // The header is a child, deleted after this part of the view is gone:
    // what it says while it goes must not reach this part.
    disconnect(m_header, nullptr, this, nullptr);
}

void ListView::setModel(QAbstractItemModel *model)
{
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    forgetRowHeight();
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ListView::relayout);
}

int ListView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void ListView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

int ListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int ListView::rowHeight() const
{
    if (m_rowHeight > 0)
        return m_rowHeight;
    // Every row is as high as a line of text beside a marker image, so one
    // measure serves them all.
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    opt.text = QStringLiteral("Xg");
    opt.decorationSize = iconSize();
    int height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this).height();
    if (rowCount() == 0)
        return qMax(height, 1);  // measured again once there is a row
    const int columns = model()->columnCount(rootIndex());
    for (int column = 0; column < columns; ++column) {
        const QModelIndex index = model()->index(0, column, rootIndex());
        height = qMax(height, itemDelegateForIndex(index)->sizeHint(opt, index).height());
    }
    m_rowHeight = qMax(height, 1);
    return m_rowHeight;
}

int ListView::sizeHintForRow(int) const
{
    return rowHeight();
}

int ListView::topRow() const
{
    return verticalScrollBar()->value();
}

int ListView::fullRowsShown() const
{
    return qMax(1, viewport()->height() / rowHeight());
}

int ListView::rowAt(int y) const
{
    if (y < 0)
        return -1;
    const qint64 row = qint64(topRow()) + y / rowHeight();
    return row < rowCount() ? int(row) : -1;
}

QModelIndex ListView::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    const int column = m_header->logicalIndexAt(point.x());
    if (row < 0 || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QRect ListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    const int rh = rowHeight();
    return QRect(m_header->sectionViewportPosition(index.column()), (index.row() - topRow()) * rh,
                 m_header->sectionSize(index.column()), rh);
}

void ListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int top = topRow();
    const int full = fullRowsShown();
    int wanted = top;
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            wanted = row;
        else if (row >= top + full)
            wanted = row - full + 1;
        break;
    case PositionAtTop:
        wanted = row;
        break;
    case PositionAtBottom:
        wanted = row - full + 1;
        break;
    case PositionAtCenter:
        wanted = row - full / 2;
        break;
    }
    verticalScrollBar()->setValue(wanted);
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= fullRowsShown();
        break;
    case MovePageDown:
        row += fullRowsShown();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight: {
        // Rows have no cells to walk: the list scrolls sideways instead.
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
        return current;
    }
    }
    return model()->index(qBound(0, row, count - 1), current.column(), rootIndex());
}

int ListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ListView::verticalOffset() const
{
    return topRow() * rowHeight();
}

void ListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int count = rowCount();
    const QRect r = rect.normalized();
    if (!selectionModel() || count == 0)
        return;
    const int rh = rowHeight();
    const qint64 first = qMax<qint64>(0, qint64(topRow()) + qMax(0, r.top()) / rh);
    const qint64 last = qMin<qint64>(count - 1, qint64(topRow()) + qMax(0, r.bottom()) / rh);
    if (first > last)
        return;
    const int columns = model()->columnCount(rootIndex());
    selectionModel()->select(QItemSelection(model()->index(int(first), 0, rootIndex()),
                                            model()->index(int(last), columns - 1, rootIndex())),
                             command);
}

QRegion ListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int top = topRow();
    const int bottom = top + fullRowsShown();  // the part-shown row too
    const int rh = rowHeight();
    for (const QItemSelectionRange &range : selection) {
        const int first = qMax(range.top(), top);
        const int last = qMin(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * rh, viewport()->width(), (last - first + 1) * rh);
    }
    return region;
}

void ListView::updateGeometries()
{
    if (m_header->isHidden()) {
        setViewportMargins(0, 0, 0, 0);
    } else {
        const int height = m_header->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect vg = viewport()->geometry();
        m_header->setGeometry(vg.left(), vg.top() - height, vg.width(), height);
    }
    const int full = fullRowsShown();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, qMax(0, rowCount() - full));
    vertical->setPageStep(full);
    vertical->setSingleStep(1);
    const int width = viewport()->width();
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, qMax(0, m_header->length() - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(qMax(1, width / 20));
    m_header->setOffset(horizontal->value());
    QAbstractItemView::updateGeometries();
}

void ListView::scrollContentsBy(int dx, int dy)
{
    m_header->setOffset(horizontalScrollBar()->value());
    if (dy != 0)
        viewport()->update();
    else
        viewport()->scroll(dx, 0);
}

void ListView::rowsInserted(const QModelIndex &parent, int first, int last)
{
    QAbstractItemView::rowsInserted(parent, first, last);
    relayout();
}

void ListView::relayout()
{
    updateGeometries();
    viewport()->update();
}

void ListView::reset()
{
    forgetRowHeight();
    QAbstractItemView::reset();
    updateGeometries();
}

void ListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetRowHeight();
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

void ListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    base.showDecorationSelected = true;
    const int rh = rowHeight();
    const QRect area = event->rect();
    const int first = topRow() + qMax(0, area.top()) / rh;
    const int last = qMin(rowCount() - 1, topRow() + area.bottom() / rh);
    for (int row = first; row <= last; ++row)
        drawRow(painter, base, row);
}

void ListView::drawRow(QPainter &painter, const QStyleOptionViewItem &base, int row) const
{
    const int rh = rowHeight();
    const int y = (row - topRow()) * rh;
    QStyleOptionViewItem option = base;
    if (selectionModel() && selectionModel()->isRowSelected(row, rootIndex()))
        option.state |= QStyle::State_Selected;
    const int places = m_header->count();
    const int width = viewport()->width();
    for (int place = 0; place < places; ++place) {
        const int column = m_header->logicalIndex(place);
        if (m_header->isSectionHidden(column))
            continue;
        const int x = m_header->sectionViewportPosition(column);
        const int w = m_header->sectionSize(column);
        if (x + w <= 0 || x >= width)
            continue;
        option.rect = QRect(x, y, w, rh);
        option.viewItemPosition = places == 1 ? QStyleOptionViewItem::OnlyOne
                                  : place == 0 ? QStyleOptionViewItem::Beginning
                                  : place == places - 1 ? QStyleOptionViewItem::End
                                                        : QStyleOptionViewItem::Middle;
        const QModelIndex index = model()->index(row, column, rootIndex());
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid() && current.row() == row) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = QRect(-horizontalOffset(), y, m_header->length(), rh);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = option.palette.color(
            (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    if (m_targetShown && m_target.isValid() && row == m_target.row()) {
        painter.save();
        QColor mark = palette().color(QPalette::Highlight);
        painter.setPen(QPen(mark, 2));
        mark.setAlpha(60);
        painter.setBrush(mark);
        painter.drawRect(QRect(-horizontalOffset(), y, m_header->length(), rh).adjusted(1, 1, -1, -1));
        painter.restore();
    }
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
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_rowDragging && modifiers == Qt::ControlModifier
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        emit rowMoveWanted(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        // Beside the row the keyboard is on, or at the top when none shows.
        const QRect row = visualRect(currentIndex());
        const QPoint at = row.isValid() && viewport()->rect().intersects(row) ? row.bottomLeft() + QPoint(16, 0)
                                                                               : QPoint(16, 0);
        emit menuKeyPressed(at);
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
    QAbstractItemView::keyPressEvent(event);
}

// The window system turns the Menu key into a context-menu event as well as
// a key press; the key press opens the menu, where the keyboard is.
namespace {

bool isKeyboardMenu(QEvent *event)
{
    return event->type() == QEvent::ContextMenu
           && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
}

} // namespace

bool ListView::viewportEvent(QEvent *event)
{
    if (isKeyboardMenu(event)) {
        event->accept();
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

bool ListView::event(QEvent *event)
{
    if (isKeyboardMenu(event)) {
        event->accept();
        return true;
    }
    return QAbstractItemView::event(event);
}

void ListView::mousePressEvent(QMouseEvent *event)
{
    QAbstractItemView::mousePressEvent(event);  // a press selects the row, as a click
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
        QAbstractItemView::mouseMoveEvent(event);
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
        QAbstractItemView::mouseReleaseEvent(event);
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

} // namespace carnetix
