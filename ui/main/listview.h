#pragma once

#include <QStyledItemDelegate>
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
class ListView : public QTreeView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);

signals:
    // A character with a code of 32 or more was typed.
    void characterTyped(const QString &text);
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace carnetix
