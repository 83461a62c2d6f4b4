/*
 * Resizes the pane at the bar's right from the pointer's distance to where it was pressed.
 */
#include "ui/main/panesplitter.h"

#include <QMouseEvent>

namespace carnetix {

PaneSplitter::PaneSplitter(QWidget *pane, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
{
    setFixedWidth(3);
    setCursor(Qt::SplitHCursor);
}

int PaneSplitter::fitted(qint64 width, int room)
{
    constexpr int ListStrip = 30;
    // Width 500 in room 400 gives 370; in room 20 the qMax keeps the bound at 0.
    return int(qBound(qint64(0), width, qint64(qMax(0, room - ListStrip))));
}

void PaneSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Screen coordinates, since the bar itself moves as the pane widens and local ones would shift
    // under the drag.
    m_grabX = event->globalPosition().toPoint().x();
    m_grabWidth = m_pane->width();
}

void PaneSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The pane is on the right: moving the bar left widens it.
    const int width = m_grabWidth - (event->globalPosition().toPoint().x() - m_grabX);
    m_pane->setFixedWidth(parentWidget() ? fitted(width, parentWidget()->width()) : qMax(0, width));
}

void PaneSplitter::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

} // namespace carnetix
