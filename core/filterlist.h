#pragma once

#include "core/fields.h"
#include "core/podvector.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <array>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

struct SortWeights;

class PhoneList;

// The filter pane's rows: name and phone of every entry whose name contains
// a text, folding only A..Z; or, looking in every field, of every entry
// with the text or the number in a field, and which field that was (the
// rule: FilterMatcher). The rows are copies with no link back.
class FilterList : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit FilterList(QObject *parent = nullptr);
    ~FilterList() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Plain versions of both: a view asks them for every row when it lays
    // out a million of them.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Columns: the name, the phone, and where the text was found (shown
    // only while looking in every field).
    static constexpr int FoundColumn = 2;
    void setHeading(int column, const QString &text);
    QString heading(int column) const;
    // The fields' names, for the found column.
    void setFieldNames(const std::array<QString, FieldCount> &names) { m_fieldNames = names; }
    // Looking in every field, not only the names. Takes effect at the next
    // rebuild; the first one after a change copies the list again.
    void setEveryField(bool on);
    bool everyField() const { return m_everyField; }
    // The field a row was found in.
    int foundField(int row) const;
    void setRowImage(const QVariant &image) { m_image = image; }

    // Replaces every row with the matches of the text in the list, in
    // locale order of the names (case-sensitive). Equal names keep the
    // list's order as of the last change of its texts: a sort or a moved
    // row changes no name, so the pane's order stays.
    void rebuild(const PhoneList &list, std::string_view text);

    // Keeps the pane's order ready for the list's next rebuild: once the
    // program has been idle for a moment after a change, the names are
    // copied and sorted again on a worker thread, so the first keystroke
    // after a change costs what every other does. While the rows shown
    // follow (from a rebuild until stopFollowing), a change of the list's
    // texts starts that sort at once, and the rows are rebuilt for the same
    // text when it is done, between aboutToRefresh and refreshed.
    void follow(const PhoneList *list);
    // True when a rebuild for the list now needs no sort of its own.
    bool orderReady(const PhoneList &list) const;
    // The pane is hidden: its rows stay as they are.
    void stopFollowing();
    // True when the rows shown are those of the list's texts now.
    bool upToDate(const PhoneList &list) const;

    std::string name(int row) const;
    std::string phone(int row) const;
    // The first row with this name and phone, -1 when there is none; a
    // search in the pane's order, not a pass over its rows.
    int findRow(std::string_view name, std::string_view phone) const;

signals:
    void aboutToRefresh();
    void refreshed();

private:
    // Rows of names and phones, each row's name followed by its phone in
    // text: a million rows cost one buffer instead of a string each.
    // The fields past the phone are copied only to look in every field.
    struct Row {
        std::size_t offset;
        std::uint32_t size[FieldCount];
    };
    struct Texts {
        PodVector<Row> rows;
        ByteBuffer text;
        bool everyField = false;
        std::string_view field(std::size_t row, int f) const
        {
            const Row &r = rows[row];
            std::size_t at = r.offset;
            for (int i = 0; i < f; ++i)
                at += r.size[i];
            return std::string_view(text.data() + at, r.size[f]);
        }
        std::string_view name(std::size_t row) const { return field(row, FieldName); }
        std::string_view phone(std::size_t row) const { return field(row, FieldPhone); }
        void append(const char *fields, const std::uint32_t (&size)[FieldCount]);
    };
    // The names and phones of the list in the list's order, and then in the
    // pane's order, sorted once and kept while the list's texts stay: a
    // keystroke is one pass front to back over them, with no sort and no
    // look into the list's store, whose bytes lie all over memory.
    static Texts copyNames(const PhoneList &list, bool everyField);
    static Texts sortNames(const Texts &copy);
    void prepare();
    // The rows again for the text of the last rebuild, once the order for
    // the list's texts is ready; until then the sort is started.
    void refresh();
    // Posted by a worker as its last step, with the text revision it sorted.
    void workerDone(quint64 revision);
    // Whether the worker's order, done or not, is for the list's texts now.
    bool nextIsFor(const PhoneList &list) const;

    Texts m_order;
    // The rows shown: places in m_order, which changes only with them.
    PodVector<std::uint32_t> m_shown;
    PodVector<std::uint8_t> m_found;  // beside m_shown: the field each row was found in
    // The list's text revision that m_order was sorted for.
    quint64 m_orderRevision = 0;
    // The order being sorted on the worker, and the text revision it is for.
    std::future<Texts> m_next;
    quint64 m_nextRevision = 0;
    const PhoneList *m_followed = nullptr;
    QTimer m_idle;
    // The text of the last rebuild, the list's text revision its rows are
    // for, and whether they follow the list's changes.
    std::string m_text;
    quint64 m_shownRevision = 0;
    bool m_following = false;
    // Gathers the signals of one change of the list into one refresh.
    QTimer m_soon;
    std::array<QString, 3> m_headings;
    std::array<QString, FieldCount> m_fieldNames;
    bool m_everyField = false;
    bool m_shownEveryField = false;  // how the rows shown were found
    bool m_nextEveryField = false;  // what the worker's order copies
    QVariant m_image;
};

// True when the text occurs in the name, turning only 'A'..'Z' to 'a'..'z'.
bool nameContains(std::string_view name, std::string_view text);

// The order of the filter pane: locale-aware, accents after the plain letter,
// lower case before upper case when the texts are otherwise equal.
int localeCompare(std::string_view a, std::string_view b);
// The same order as sort keys.
const SortWeights &collationWeights();

} // namespace carnetix
