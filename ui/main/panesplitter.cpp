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

void PaneSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_grabX = event->globalPosition().toPoint().x();
    m_grabWidth = m_pane->width();
}

void PaneSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The pane is on the right: moving the bar left widens it.
    const int width = m_grabWidth - (event->globalPosition().toPoint().x() - m_grabX);
    const int limit = parentWidget() ? parentWidget()->width() - 30 : width;
    m_pane->setFixedWidth(qBound(0, width, qMax(0, limit)));
}

void PaneSplitter::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

} // namespace carnetix
