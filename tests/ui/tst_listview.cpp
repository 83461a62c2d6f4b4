// The report list on its own, over a plain table model: geometry, keyboard
// and scrolling at sizes where a per-row view would be slow.
#include "ui/main/listview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QPalette>
#include <QPixmapCache>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace carnetix;

namespace {

// Rows without storage: "r<row>c<column>".
class CountingModel : public QAbstractTableModel {
public:
    int rows = 0;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QIcon marker;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == 0 && index.row() % 3 == 1)
            return marker;
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }
    void insert(int at, int n)
    {
        beginInsertRows({}, at, at + n - 1);
        rows += n;
        endInsertRows();
    }
    void remove(int at, int n)
    {
        beginRemoveRows({}, at, at + n - 1);
        rows -= n;
        endRemoveRows();
    }
};

// Each cell drawn straight onto the view, as before cells were kept.
class DirectGrid : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paintCell(painter, option, index);
    }
};

} // namespace

class TestListView : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        model = new CountingModel;
        model->rows = 10'000'000;
        view = new ListView;
        view->setModel(model);
        view->resize(400, 300);
        for (int c = 0; c < 3; ++c)
            view->setColumnWidth(c, 100);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    void cleanup()
    {
        delete view;
        delete model;
    }

    // Kept cells look as cells drawn straight onto the list: with a marker
    // image, a selected row, a text cut short, a background of the user's
    // colours; on the first drawing, when a row's selection moves, and when
    // copied from the kept ones after a scroll and back.
    void keptCellsLookAsDrawn()
    {
        QPixmap dot(16, 16);
        dot.fill(Qt::red);
        model->marker = QIcon(dot);
        QPalette colours = view->palette();
        colours.setColor(QPalette::Base, QColor(255, 250, 205));
        view->setPalette(colours);
        view->setColumnWidth(2, 20);
        const auto select = [&](int row) {
            view->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        const auto shot = [&] { return view->viewport()->grab().toImage(); };
        QPixmapCache::clear();
        select(2);
        const QImage first = shot();
        select(1);
        const QImage moved = shot();
        view->scrollTo(model->index(5'000'000, 0), QAbstractItemView::PositionAtTop);
        view->scrollTo(model->index(0, 0), QAbstractItemView::PositionAtTop);
        const QImage again = shot();

        QAbstractItemDelegate *const keeping = view->itemDelegate();
        view->setItemDelegate(new DirectGrid(view));
        delete keeping;
        select(2);
        QCOMPARE(first, shot());
        select(1);
        const QImage direct = shot();
        QCOMPARE(moved, direct);
        QCOMPARE(again, direct);
        QVERIFY(first != direct);
    }

    // A point inside a cell names that cell, and the cell's rectangle
    // holds the point, wherever the list is scrolled.
    void indexAtAndVisualRectAgree_data()
    {
        QTest::addColumn<int>("top");
        QTest::newRow("top of the list") << 0;
        QTest::newRow("middle") << 5'000'000;
        QTest::newRow("end") << 9'999'990;
    }
    void indexAtAndVisualRectAgree()
    {
        QFETCH(int, top);
        view->scrollTo(model->index(top, 0), QAbstractItemView::PositionAtTop);
        const int h = view->rowHeight();
        const QPoint inside(150, 2 * h + h / 2);
        const QModelIndex index = view->indexAt(inside);
        QVERIFY(index.isValid());
        QCOMPARE(index.column(), 1);
        // At the end the list cannot start at top: the last row stays at the bottom.
        const int shownTop = view->verticalScrollBar()->value();
        QCOMPARE(shownTop, qMin(top, model->rows - view->viewport()->height() / h));
        QCOMPARE(index.row(), shownTop + 2);
        QVERIFY(view->visualRect(index).contains(inside));
        QCOMPARE(view->visualRect(model->index(index.row() + 1, 1)).top(), view->visualRect(index).bottom() + 1);
        QVERIFY(!view->indexAt(QPoint(350, 1)).isValid());  // right of the last column
    }

    // End, Home and the page keys move the current row and keep it in view.
    void keysMoveAndShowTheRow()
    {
        view->setFocus();
        view->setCurrentIndex(model->index(0, 0));
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->currentIndex().row(), model->rows - 1);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        QTest::keyClick(view, Qt::Key_PageUp);
        const int afterPage = view->currentIndex().row();
        QVERIFY(afterPage < model->rows - 1 && afterPage > model->rows - 100);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    }

    // Rows come and go without the scroll range lagging behind.
    void scrollRangeFollowsTheRows()
    {
        const int before = view->verticalScrollBar()->maximum();
        model->insert(5, 1000);
        QCOMPARE(view->verticalScrollBar()->maximum(), before + 1000);
        model->remove(0, 2000);
        QCOMPARE(view->verticalScrollBar()->maximum(), before - 1000);
        model->remove(0, model->rows);
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        QVERIFY(!view->indexAt(QPoint(10, 5)).isValid());
    }

    // A moved header section takes its column along; a click selects the row.
    void movedColumnsAndClicks()
    {
        view->header()->moveSection(2, 0);  // "c2" now leftmost
        const int h = view->rowHeight();
        const QModelIndex first = view->indexAt(QPoint(10, h / 2));
        QCOMPARE(first.column(), 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 3 * h + h / 2));
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(view->selectionModel()->selectedRows().first().row(), 3);
    }

private:
    CountingModel *model = nullptr;
    ListView *view = nullptr;
};

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
