#pragma once

#include "core/entrystore.h"
#include "core/phoneentry.h"
#include "core/undo/listchange.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

// The main list: the only store of entries while the program runs. One row
// per entry, one column per field, each row with its image number. Holds its
// own single-row selection, which the list view shares.
class PhoneList : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role { ImageRole = Qt::UserRole + 1 };

    explicit PhoneList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Plain versions of both: a view asks them for every row when it lays
    // out a million of them.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Column headings by field; row images as the decoration of column 0.
    void setHeading(int field, const QString &text);
    QString heading(int field) const;
    void setImageList(const QList<QVariant> &images);

    int count() const { return int(m_store.count()); }
    // These throw ListIndexError for a row that does not exist. A field's
    // text lasts until the next change of the list.
    TPhoneEntry entry(int row) const;
    std::string_view field(int row, int field) const;
    int image(int row) const;
    // Every row's bytes, for the writer and the filter pane.
    const EntryStore &store() const { return m_store; }
    // Changes with every change of the rows or their order, and differs
    // between lists: equal revisions mean the same rows in the same order.
    quint64 revision() const { return m_revision; }
    // The same, but a sort or a moved row leaves it: equal ones mean the
    // same rows, in whatever order.
    quint64 textRevision() const { return m_textRevision; }

    // A new empty row with image 0; the rows from there on move down.
    void insertEmptyRow(int row);
    int appendEmptyRow();
    void appendEntries(std::vector<TPhoneEntry> &&entries);
    // A list read from a file: taken as it is when the list is empty.
    void appendStore(EntryStore &&entries);
    void removeEntry(int row);
    void clear();

    // Setting a name re-sorts the whole list while automatic sorting is on,
    // even when the name did not change. Returns the row's place afterwards.
    int setName(int row, std::string text);
    // Field 0 is the name (see setName); other fields never re-sort.
    int setField(int row, int field, std::string text);
    void setImage(int row, int image);
    // Name first (which may re-sort), then the other fields and the image.
    // Returns the place of the target row afterwards.
    int copyRow(int from, int to);

    // First row from the top whose name begins with / equals the text,
    // letters compared without regard to case; -1 when there is none. A
    // prefix find for a text typed on from the last one's looks on from the
    // row that one found.
    int findPrefix(std::string_view text) const;
    int findExact(std::string_view text) const;

    // Stable ascending sort by one field with CompareText; selection and
    // images travel with their rows.
    void sortByField(int field);
    bool autoSort() const { return m_autoSort; }
    void setAutoSort(bool on) { m_autoSort = on; }
    int sortColumn() const { return m_sortColumn; }
    void setSortColumn(int field) { m_sortColumn = field; }

    QItemSelectionModel *selection() const { return m_selection; }
    int selectedRow() const;  // -1 when none
    // Selects one row, clearing any other; out of range does nothing.
    void selectRow(int row);
    void clearSelection();

private:
    friend class ListChange;
    friend class ChangeRecorder;

    void checkRow(int row) const;
    // The plain steps a change is replayed with: nothing re-sorts.
    void insertRows(int at, const EntryStore &rows);
    void removeRows(int at, int count);
    void writeField(int row, int field, std::string_view text);
    template <class Step>
    void record(Step &&step);
    int resortKeeping(int row);
    // Moves one row to another place, rows between shifting by one.
    void moveRow(int from, int to);
    // Puts every row at place order[i] to place i; persistent indexes follow.
    // A recorded change keeps the order itself, not a copy.
    void applyOrder(PodVector<int> order);
    void changed();
    // A change of the rows' order only.
    void reordered();
    // A row whose text in the sort column may now be out of order.
    void loosen(int row);
    void forgetOrder() { m_orderedBy = -1; }
    // The list is in order by the field, every row in its place.
    void knowOrder(int field)
    {
        m_orderedBy = field;
        m_looseRow = -1;
    }

    EntryStore m_store;
    quint64 m_revision;
    quint64 m_textRevision;
    // The last prefix find, for the search box's next keystroke; revision
    // 0 is never a list's.
    struct LastFind {
        std::string text;
        int row = -1;
        quint64 revision = 0;
    };
    mutable LastFind m_lastFind;
    // Gives the large blocks kept for reuse (a sort frees what the next one
    // takes) back to the system once the list has been still for a while.
    QTimer m_releaseSpares;
    std::array<QString, FieldCount> m_headings;
    QList<QVariant> m_images;
    bool m_autoSort = false;
    int m_sortColumn = FieldName;
    QItemSelectionModel *m_selection;
    ListChange *m_recording = nullptr;
    // What is known of the order, so that setting a name need not compare
    // the whole list: every row but m_looseRow (-1: none) is in order by the
    // field m_orderedBy (-1: nothing is known).
    int m_orderedBy = -1;
    int m_looseRow = -1;
};

} // namespace carnetix
