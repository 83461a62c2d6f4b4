#pragma once

#include <QWidget>

namespace carnetix {

// A thin bar between the list and the filter pane; dragging it resizes the
// pane while the mouse moves.
class PaneSplitter : public QWidget {
    Q_OBJECT

public:
    PaneSplitter(QWidget *pane, QWidget *parent = nullptr);

    // The pane's width as it may be beside the list in room pixels: the list
    // keeps a strip to grab.
    static int fitted(qint64 width, int room);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_pane;
    int m_grabX = 0;
    int m_grabWidth = 0;
    bool m_dragging = false;
};

} // namespace carnetix
