/*
 * Exercises PhoneList as a Qt item model: its rows of text fields, the image number beside each
 * row, the single selected row, searching and sorting. A typical test fills a fresh list through
 * the small helpers, attaches signal spies or a model tester, makes a change, then compares whole
 * columns and the reported signals. Since a rename or sort may move rows, the tests keep a row's
 * origin in its phone field and follow it from there. Order is judged against an independent
 * result: a stable sort with CompareText, or a second list sorted in full.
 */
#include "core/comparetext.h"
#include "../common.h"
#include "core/errors.h"
#include "core/phonelist.h"
#include "core/undo/listchange.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <random>

using namespace carnetix;

namespace {

// The arguments follow the order of the field constants, and those left out become empty strings.
// Text is passed as raw bytes in the list's code page, not as UTF-8.
TPhoneEntry entry(std::string name, std::string phone = {}, std::string email = {},
                  std::string mobile = {}, std::string address = {}, std::string note = {})
{
    // The outer braces build the entry and the inner ones its array of fields.
    return TPhoneEntry{{name, phone, email, mobile, address, note}};
}

using Bytes = QList<QByteArray>;

// Copies one field of all rows from top to bottom, so a single QCOMPARE checks both content and
// order. The bytes are kept as they are, with NUL and high bytes included.
Bytes column(const PhoneList &list, int field)
{
    Bytes out;
    for (int r = 0; r < list.count(); ++r)
        out << QByteArray::fromStdString(std::string(list.field(r, field)));
    return out;
}

Bytes names(const PhoneList &list)
{
    return column(list, FieldName);
}

// Derives phone and e-mail from the name: "Ana" gets "tel Ana" and "Ana@x". A later rename touches
// the name alone, so these two still tell which row it was. All rows go in by one appendEntries
// call, which the insertion test relies on when it counts signals.
void fill(PhoneList &list, const Bytes &rowNames)
{
    std::vector<TPhoneEntry> entries;
    for (const QByteArray &n : rowNames)
        entries.push_back(entry(n.toStdString(), "tel " + n.toStdString(), n.toStdString() + "@x"));
    list.appendEntries(std::move(entries));
}

using Operation = std::function<void(PhoneList &)>;

} // namespace

// Lets a std::function travel through the QVariant-based test table as a column type. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)

class TestPhoneList : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots by name. A slot ending in _data runs first and fills the table for
    // the slot of the same name, which is then run once per table row. Each test builds its own
    // list, so none depends on another having run.
    void appendIsOneInsertion();
    void insertAndRemove();
    void badIndex_data();
    void badIndex();
    void dataForTheView();
    void imageChangesAreReported();
    void setNameResortsWhenAutoSortIsOn();
    void setNameWithoutAutoSort();
    void setNameSortsBySortColumn();
    void setNameMatchesFullSort();
    void setNameMatchesFullSortAfterOtherChanges();
    void sortMatchesCompareText();
    void sortMatchesCompareTextOnManyTexts();
    void sortIsStable_data();
    void sortIsStable();
    void sortMovesPersistentIndexes();
    void find_data();
    void find();
    void findTypingOn();
    void copyRowCopiesEverything();
    void selection();
    void clearEmptiesList();
};

// A batch of rows has to reach the views as one insertion covering the whole range, not as one
// signal per row.
void TestPhoneList::appendIsOneInsertion()
{
    PhoneList list;
    // While it lives, the tester listens to the model's signals and checks that row counts,
    // indexes and announced changes agree. A breach fails the test even where no explicit
    // comparison looks for it.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy about(&list, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

    fill(list, {"Ana", "Bob", "Cora"});
    QCOMPARE(inserted.size(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, both inclusive: three rows
    // in an empty list give 0 and 2, and two more give 3 and 4.
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 2);

    // Marks Bob before the second append, so that images lost or shifted by it would show in the
    // loop at the end.
    list.setImage(1, 1);
    fill(list, {"Dan", "Eva"});
    QCOMPARE(about.size(), 2);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted[1][1].toInt(), 3);
    QCOMPARE(inserted[1][2].toInt(), 4);

    // An empty batch must send no signal, because there is no valid first-to-last range to
    // announce.
    list.appendEntries({});
    QCOMPARE(inserted.size(), 2);

    QCOMPARE(names(list), (Bytes{"Ana", "Bob", "Cora", "Dan", "Eva"}));
    QCOMPARE(list.field(3, FieldPhone), std::string("tel Dan"));
    // The rows already there keep their images.
    for (int r = 0; r < list.count(); ++r)
        QCOMPARE(list.image(r), r == 1 ? 1 : 0);
}

// Rows are put in at the front, middle and end and one is taken out, checking that fields and
// images move together.
void TestPhoneList::insertAndRemove()
{
    PhoneList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(list, {"A", "B", "C"});
    list.setImage(1, 1);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);

    // Inserting at 1 puts the empty row before B, so B and its image 1 move to row 2 while the new
    // row starts with image 0.
    list.insertEmptyRow(1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(names(list), (Bytes{"A", "", "B", "C"}));
    QCOMPARE(list.entry(1), TPhoneEntry{});
    QCOMPARE(list.image(1), 0);
    QCOMPARE(list.image(2), 1);

    // The list has four rows here, so the appended one becomes row 4; the return value is the new
    // row's index.
    QCOMPARE(list.appendEmptyRow(), 4);
    list.insertEmptyRow(0);
    QCOMPARE(names(list), (Bytes{"", "A", "", "B", "C", ""}));

    // Row 3 is B after the insertion at the front. C moves up into its place, and its e-mail shows
    // that the whole entry moved, not just the name.
    list.removeEntry(3);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 3);
    QCOMPARE(removed[0][2].toInt(), 3);
    QCOMPARE(names(list), (Bytes{"", "A", "", "C", ""}));
    QCOMPARE(list.field(3, FieldEmail), std::string("C@x"));
}

// Each operation runs on a list of three rows, so rows 0 to 2 exist. The fault's message must
// carry the offending number itself.
void TestPhoneList::badIndex_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("message");
    const auto row = [](long long i) { return QString("List index out of bounds (%1)").arg(i); };
    QTest::newRow("entry -1") << Operation([](PhoneList &l) { l.entry(-1); }) << row(-1);
    QTest::newRow("entry past end") << Operation([](PhoneList &l) { l.entry(3); }) << row(3);
    QTest::newRow("field of missing row") << Operation([](PhoneList &l) { l.field(7, 1); }) << row(7);
    // With six fields the last valid one is 5. Row 0 exists, so the number reported is the field,
    // not the row.
    QTest::newRow("missing field") << Operation([](PhoneList &l) { l.field(0, 6); }) << row(6);
    QTest::newRow("image") << Operation([](PhoneList &l) { l.image(3); }) << row(3);
    // Insertion allows one position more than the other calls: 3 would put the row after the last,
    // which makes 4 the first bad value.
    QTest::newRow("insert past end") << Operation([](PhoneList &l) { l.insertEmptyRow(4); }) << row(4);
    QTest::newRow("remove") << Operation([](PhoneList &l) { l.removeEntry(3); }) << row(3);
    QTest::newRow("set name") << Operation([](PhoneList &l) { l.setName(3, "x"); }) << row(3);
    QTest::newRow("set field") << Operation([](PhoneList &l) { l.setField(-2, 2, "x"); }) << row(-2);
    QTest::newRow("set image") << Operation([](PhoneList &l) { l.setImage(5, 1); }) << row(5);
    QTest::newRow("copy from") << Operation([](PhoneList &l) { l.copyRow(3, 0); }) << row(3);
    QTest::newRow("copy to") << Operation([](PhoneList &l) { l.copyRow(0, 4); }) << row(4);
    QTest::newRow("sort by missing field") << Operation([](PhoneList &l) { l.sortByField(6); }) << row(6);
}

// Runs one table entry, expecting a ListIndexError with the exact message.
void TestPhoneList::badIndex()
{
    QFETCH(Operation, operation);
    QFETCH(QString, message);
    PhoneList list;
    fill(list, {"A", "B", "C"});
    try {
        operation(list);
        // QFAIL leaves the test at once, so an operation that returns normally never reaches the
        // comparison below.
        QFAIL("no fault");
    } catch (const ListIndexError &e) {
        QCOMPARE(e.message(), message);
    }
    // The bounds check has to come before any change: a refused operation leaves the names and
    // their order as they were.
    QCOMPARE(names(list), (Bytes{"A", "B", "C"}));
}

// Covers what a view asks of the model: text, image, headings and flags.
void TestPhoneList::dataForTheView()
{
    PhoneList list;
    // The literal is split before "d" because a hex escape takes in all hex digits that follow, so
    // "\xE1d" would be read as one oversized character. The bytes 0xC1, 0xE1 and 0xAA must come
    // out as U+00C1, U+00E1 and U+015E.
    list.appendEntries({entry("\xC1rp\xE1" "d", "021", "", "", "Str. \xAAtefan", "n")});
    list.setImageList({QString("closed"), QString("open")});
    list.setHeading(FieldName, "Nume");
    list.setHeading(FieldNote, "Nota");

    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.columnCount(), FieldCount);
    // Rows have no children, so asking for the row count below a valid index gives 0 and the model
    // stays a flat table.
    QCOMPARE(list.rowCount(list.index(0, 0)), 0);
    QCOMPARE(list.data(list.index(0, 0)).toString(), QString::fromUtf16(u"\u00C1rp\u00E1d"));
    QCOMPARE(list.data(list.index(0, FieldAddress)).toString(), QString::fromUtf16(u"Str. \u015Etefan"));
    // The row's image number picks the entry of the image list: 0 gives "closed", 1 gives "open".
    // Only the name column is decorated.
    QCOMPARE(list.data(list.index(0, 0), Qt::DecorationRole).toString(), QString("closed"));
    QVERIFY(!list.data(list.index(0, 1), Qt::DecorationRole).isValid());
    list.setImage(0, 1);
    QCOMPARE(list.data(list.index(0, 0), Qt::DecorationRole).toString(), QString("open"));
    // ImageRole gives the number itself rather than the picture, and it answers from another
    // column too.
    QCOMPARE(list.data(list.index(0, 3), PhoneList::ImageRole).toInt(), 1);
    list.setImage(0, 5);  // no such image: nothing to show, but the number stays
    QVERIFY(!list.data(list.index(0, 0), Qt::DecorationRole).isValid());
    QCOMPARE(list.image(0), 5);

    QCOMPARE(list.headerData(0, Qt::Horizontal).toString(), QString("Nume"));
    QCOMPARE(list.headerData(5, Qt::Horizontal).toString(), QString("Nota"));
    QCOMPARE(list.heading(FieldNote), QString("Nota"));

    const Qt::ItemFlags flags = list.flags(list.index(0, 2));
    QVERIFY(flags & Qt::ItemIsEnabled);
    QVERIFY(flags & Qt::ItemIsSelectable);
    QVERIFY(flags & Qt::ItemIsDragEnabled);
    QVERIFY(!(flags & Qt::ItemIsEditable));
}

// Views repaint only what dataChanged names, so the reported range is checked as well as the
// number of signals.
void TestPhoneList::imageChangesAreReported()
{
    PhoneList list;
    fill(list, {"A", "B", "C"});
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    list.setImage(2, 1);
    QCOMPARE(changed.size(), 1);
    // An image is drawn in column 0, so that one cell is reported, with the decoration role among
    // the changed roles.
    QCOMPARE(changed[0][0].toModelIndex(), list.index(2, 0));
    QVERIFY(changed[0][2].value<QList<int>>().contains(Qt::DecorationRole));

    // A new image list can alter the picture of all rows, so the report spans column 0 from the
    // first row to the last.
    list.setImageList({QString("x")});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].toModelIndex(), list.index(0, 0));
    QCOMPARE(changed[1][1].toModelIndex(), list.index(2, 0));

    list.setField(1, FieldMobile, "0722");
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed[2][0].toModelIndex(), list.index(1, FieldMobile));
}

// Renaming a row under automatic sorting moves it, and the image, selection and persistent indexes
// have to follow their rows.
void TestPhoneList::setNameResortsWhenAutoSortIsOn()
{
    PhoneList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(list, {"Ana", "Bob", "Dan", "Eva"});
    list.setAutoSort(true);
    list.setImage(1, 1);
    list.selectRow(1);
    // Points at Dan's address. Qt code outside the list may hold such indexes, so the list has to
    // update them when rows change places.
    const QPersistentModelIndex danAddress(list.index(2, FieldAddress));
    QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);

    // Ana becomes Zed and goes from row 0 to row 3, which is the value returned. Bob, Dan and Eva
    // each move up by one, so the selection and image on Bob go from 1 to 0 and Dan's index from 2
    // to 1.
    QCOMPARE(list.setName(0, "Zed"), 3);
    QCOMPARE(names(list), (Bytes{"Bob", "Dan", "Eva", "Zed"}));
    QCOMPARE(layout.size(), 1);
    QCOMPARE(list.selectedRow(), 0);
    QVERIFY(list.selection()->isRowSelected(0, {}));
    QCOMPARE(list.image(0), 1);
    QCOMPARE(list.image(3), 0);
    QCOMPARE(danAddress.row(), 1);
    QCOMPARE(danAddress.column(), int(FieldAddress));
    // The moved row keeps its other fields: the phone still says Ana.
    QCOMPARE(list.field(3, FieldPhone), std::string("tel Ana"));

    // Setting a name where it already belongs leaves the order.
    QCOMPARE(list.setName(1, "Dan"), 1);
    QCOMPARE(names(list), (Bytes{"Bob", "Dan", "Eva", "Zed"}));

    // Other fields never re-sort, even the sort column's.
    QCOMPARE(list.setField(0, FieldPhone, "zzz"), 0);
    QCOMPARE(names(list), (Bytes{"Bob", "Dan", "Eva", "Zed"}));
}

// Automatic sorting is off in a new list, so a rename stays in place, returns the same row and
// sends no layout change. The same holds when the name is set through setField.
void TestPhoneList::setNameWithoutAutoSort()
{
    PhoneList list;
    fill(list, {"Ana", "Bob", "Dan"});
    QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);
    QCOMPARE(list.setName(0, "Zed"), 0);
    QCOMPARE(names(list), (Bytes{"Zed", "Bob", "Dan"}));
    QCOMPARE(layout.size(), 0);
    QCOMPARE(list.setField(1, FieldName, "Aaa"), 1);
    QCOMPARE(names(list), (Bytes{"Zed", "Aaa", "Dan"}));
}

// A rename triggers the sort, but the sort column decides the order. The phones 3, 1, 2 start out
// of order, so renaming row 0 has to put the whole list in order: the renamed row holds "3" and
// ends at row 2.
void TestPhoneList::setNameSortsBySortColumn()
{
    PhoneList list;
    list.appendEntries({entry("a", "3"), entry("b", "1"), entry("c", "2")});
    list.setSortColumn(FieldPhone);
    list.setAutoSort(true);
    QCOMPARE(list.setName(0, "a2"), 2);
    QCOMPARE(names(list), (Bytes{"b", "c", "a2"}));
    QCOMPARE(column(list, FieldPhone), (Bytes{"1", "2", "3"}));
}

void TestPhoneList::setNameMatchesFullSortAfterOtherChanges()
{
    // The list remembers that it is in order between re-sorts; whatever came
    // between them (rows in and out, fields set with automatic sorting off,
    // undo, a sort by another column), a name set must still give the order
    // of a stable sort of the whole list.
    std::mt19937 random(5);
    // Few texts, some differing only in case, make ties frequent; a wrong order among equals would
    // otherwise seldom show.
    const std::vector<std::string> texts{"", "a", "B", "b", "c", "D"};
    const auto pick = [&] { return texts[random() % texts.size()]; };
    PhoneList list;
    for (int i = 0; i < 6; ++i)
        list.appendEntries({entry(pick(), pick())});
    // A stack of recorded changes. Undo takes from the back, so a change is taken back only when
    // the list is again as that change left it.
    std::vector<ListChange> done;
    for (int step = 0; step < 3000; ++step) {
        const int n = list.count();
        const int row = n > 0 ? int(random() % unsigned(n)) : 0;
        const unsigned kind = random() % 9;
        if (kind == 0) {
            list.setSortColumn(random() % 2 ? FieldName : FieldPhone);
            ChangeRecorder recorder(list);  // every change is kept, so any undo meets its list
            list.sortByField(list.sortColumn());
            done.push_back(recorder.take());
        } else if (kind == 1) {
            list.setAutoSort(!list.autoSort());
        } else if (kind == 2 && n < 12) {
            ChangeRecorder recorder(list);
            // The remainder is taken by n + 1 because the position after the last row is valid
            // too.
            list.insertEmptyRow(int(random() % unsigned(n + 1)));
            done.push_back(recorder.take());
        } else if (kind == 3 && n > 2) {
            ChangeRecorder recorder(list);
            list.removeEntry(row);
            done.push_back(recorder.take());
        } else if (kind == 4 && n > 0) {
            ChangeRecorder recorder(list);
            list.setField(row, FieldPhone, pick());
            done.push_back(recorder.take());
        } else if (kind == 5 && !done.empty()) {
            done.back().undo(list);
            done.pop_back();
        } else if (n > 0) {
            // Copies the rows before the rename, since the reference has to start from the same
            // order for ties to fall the same way.
            std::vector<TPhoneEntry> before;
            for (int r = 0; r < n; ++r)
                before.push_back(list.entry(r));
            const std::string name = pick();
            ChangeRecorder recorder(list);
            const int place = list.setName(row, name);
            done.push_back(recorder.take());
            // Without automatic sorting the row stays where it is and there is no sorted order to
            // compare.
            if (!list.autoSort())
                continue;
            PhoneList reference;
            // Puts the new name into the copy at the old row, then sorts everything. That is the
            // full sort which the faster path must equal.
            before[std::size_t(row)].fields[FieldName] = name;
            reference.appendEntries(std::move(before));
            reference.sortByField(list.sortColumn());
            const QByteArray where = "step " + QByteArray::number(step);
            QVERIFY2(names(list) == names(reference), where);
            // Names repeat often, so the phones are compared as well to tell equal names apart.
            QVERIFY2(column(list, FieldPhone) == column(reference, FieldPhone), where);
            QVERIFY2(list.field(place, FieldName) == name, where);
        }
        // Dropping the oldest change is harmless to the undo order, because undo works from the
        // other end.
        if (done.size() > 20)
            done.erase(done.begin());
    }
}

void TestPhoneList::setNameMatchesFullSort()
{
    // Every list of up to five names from a small set, every row, every new
    // name: the place a name takes under automatic sorting must be the one a
    // stable sort of the whole list gives, and every other row must follow.
    const std::vector<std::string> alphabet{"A", "a", "b"};
    const std::vector<std::string> newNames{"", "A", "a", "b", "c"};
    for (int length = 1; length <= 5; ++length) {
        // The number of lists of this length is 3 to the power of length: 3 for one name, 243 for
        // five.
        int lists = 1;
        for (int i = 0; i < length; ++i)
            lists *= int(alphabet.size());
        for (int code = 0; code < lists; ++code) {
            std::vector<TPhoneEntry> start;
            // Reads code as a base-3 number, lowest digit first. With length 2, code 5 gives 5 % 3
            // = 2, "b", then 5 / 3 = 1, "a", so the list is b, a. The phone holds the starting
            // row. Many of these lists are not in order, so a rename cannot count on sorted
            // neighbours.
            for (int i = 0, c = code; i < length; ++i, c /= int(alphabet.size()))
                start.push_back(entry(alphabet[std::size_t(c) % alphabet.size()], std::to_string(i)));
            for (int row = 0; row < length; ++row) {
                for (const std::string &name : newNames) {
                    PhoneList sorted;
                    // Passes a copy, as start is needed again for the other rows and names.
                    sorted.appendEntries(std::vector(start));
                    sorted.setAutoSort(true);
                    std::vector<QPersistentModelIndex> ids;
                    for (int r = 0; r < length; ++r)
                        ids.emplace_back(sorted.index(r, 1));
                    const int place = sorted.setName(row, name);

                    PhoneList reference;
                    reference.appendEntries(std::vector(start));
                    // Automatic sorting is off here, so the name is set in place and the sort
                    // below does all the moving.
                    reference.setName(row, name);
                    reference.sortByField(FieldName);

                    const QByteArray where = QByteArray::number(code) + " " + QByteArray::number(row) + " " + name.c_str();
                    QVERIFY2(column(sorted, FieldPhone) == column(reference, FieldPhone), where);
                    // The returned place must hold the row that was renamed, known by its starting
                    // number.
                    QVERIFY2(sorted.field(place, FieldPhone) == std::to_string(row), where);
                    // Persistent index r was made on starting row r, so wherever it points now the
                    // phone must still be r.
                    for (int r = 0; r < length; ++r)
                        QVERIFY2(sorted.field(ids[std::size_t(r)].row(), FieldPhone) == std::to_string(r), where);
                }
            }
        }
    }
}

void TestPhoneList::sortMatchesCompareText()
{
    // Texts alike in their first 16 or 32 bytes, short texts, NUL bytes and
    // high bytes: the order must be CompareText's, equal texts in list order.
    const std::vector<std::string> texts{
        "Popescu Ion Vasile", "POPESCU ION VASILA", "Popescu Ion Vasi", "popescu ion vasile",
        "Popescu Ion Vas", "Popescu Ion Vasile ", "abc", std::string("abc\0", 4), "ABC", "ab",
        "", "a_b", "\xC1ron", "\xE1ron", "Zoe", "zoe", "Popescu Ion Vasi\xC1", "Popescu Ion Vasi_",
        "0123456789abcdefg", "0123456789ABCDEFF", "0123456789abcdef",
        "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789ABCDEF",
        std::string("0123456789abcdef\0", 17), std::string("0123456789abcdef0123456789abcdef\0", 33),
        "0123456789abcdef0123456789abcdef_", "0123456789abcdef0123456789abcdefA",
        "0123456789abcdef0123456789abcde", "0123456789ABCDEF0123456789abcdef"};
    // Name and phone both hold the text's position in the array, and the text itself goes into the
    // e-mail field. After sorting by e-mail, the phone column reads as the list of original
    // positions.
    PhoneList list;
    std::vector<TPhoneEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back(entry(std::to_string(i), std::to_string(i), texts[i]));
    list.appendEntries(std::move(entries));
    list.sortByField(FieldEmail);

    // Sorts the positions with CompareText as the judge, keeping equal texts in their given order.
    const std::vector<std::size_t> expected = test::stableOrder(texts, CompareText);
    Bytes order;
    for (std::size_t i : expected)
        order << QByteArray::number(qulonglong(i));
    QCOMPARE(column(list, FieldPhone), order);
}

void TestPhoneList::sortMatchesCompareTextOnManyTexts()
{
    // Random texts of bytes at the edges of 'a'..'z' and 'A'..'Z', high bytes
    // whose low seven bits are letters, NUL, long shared beginnings, repeats.
    const std::string pieces[] = {"a", "z", "A", "Z", "`", "{", "@", "[", "\xE1", "\xFA", "\xC1",
                                  "\xDA", "_", std::string(1, '\0'), "Popescu Ion Vasile "};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        // Four texts in five share a beginning of 23 bytes, which pushes the deciding byte far in;
        // the fifth starts empty. Up to 13 pieces follow.
        std::string text = i % 5 ? "popescu ion vasile 0123" : "";
        for (std::size_t k = random() % 14; k > 0; --k)
            text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
        // Repeats 75 of the 3000 texts exactly. Such pairs are equal in all bytes, so only their
        // phones show whether the sort kept their order.
        if (i % 40 == 0)
            texts.push_back(text);
    }
    PhoneList list;
    std::vector<TPhoneEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back(entry(texts[i], std::to_string(i)));
    list.appendEntries(std::move(entries));
    list.sortByField(FieldName);

    const std::vector<std::size_t> expected = test::stableOrder(texts, CompareText);
    for (int r = 0; r < list.count(); ++r)
        QCOMPARE(list.field(r, FieldPhone), std::to_string(expected[std::size_t(r)]));
}

// The phones give the starting order 1 to 5, so the expected column shows which row ended where.
// For names, A2, a3 and a5 count as equal and keep their order, followed by b1 and B4.
void TestPhoneList::sortIsStable_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<Bytes>("phones");
    // Names b, A, a, B, a; e-mails all empty; notes descending.
    QTest::newRow("by name, case of a..z ignored") << int(FieldName) << Bytes{"2", "3", "5", "1", "4"};
    QTest::newRow("all equal") << int(FieldEmail) << Bytes{"1", "2", "3", "4", "5"};
    QTest::newRow("by note") << int(FieldNote) << Bytes{"5", "4", "3", "2", "1"};
}

void TestPhoneList::sortIsStable()
{
    QFETCH(int, field);
    QFETCH(Bytes, phones);
    PhoneList list;
    list.appendEntries({entry("b", "1", "", "", "", "e"), entry("A", "2", "", "", "", "d"),
                        entry("a", "3", "", "", "", "c"), entry("B", "4", "", "", "", "b"),
                        entry("a", "5", "", "", "", "a")});
    list.sortByField(field);
    QCOMPARE(column(list, FieldPhone), phones);
}

// A sort reports itself once as a layout change and carries the selection, image and persistent
// indexes along.
void TestPhoneList::sortMovesPersistentIndexes()
{
    PhoneList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(list, {"\xC1ron", "a_b", "Zoe", "abc", "9x", "Ab"});
    list.setImage(0, 1);
    list.selectRow(0);
    const QPersistentModelIndex zoeNote(list.index(2, FieldNote));
    QSignalSpy about(&list, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(&list, &QAbstractItemModel::layoutChanged);

    list.sortByField(FieldName);
    // Letters compare as capitals: "_" (0x5F) lies above "B" (0x42) but below "b" (0x62), which is
    // why a_b comes after Ab and abc. The byte 0xC1 counts as a high value, not a negative one, so
    // that name comes last.
    QCOMPARE(names(list), (Bytes{"9x", "Ab", "abc", "a_b", "Zoe", "\xC1ron"}));
    QCOMPARE(about.size(), 1);
    QCOMPARE(changed.size(), 1);
    // The selected row with image 1 went from 0 to 5, and Zoe's note from row 2 to row 4 in the
    // same column.
    QCOMPARE(list.selectedRow(), 5);
    QCOMPARE(list.image(5), 1);
    QCOMPARE(zoeNote.row(), 4);
    QCOMPARE(zoeNote.column(), int(FieldNote));
    QCOMPARE(list.field(4, FieldEmail), std::string("Zoe@x"));

    list.sortByField(FieldPhone);  // "tel 9x" < "tel Ab" < ... : the same order
    QCOMPARE(list.selectedRow(), 5);
    // A list already in order is left alone: its views see no layout change.
    QCOMPARE(about.size(), 1);
    QCOMPARE(changed.size(), 1);
}

// Gives the row expected from a prefix search and from a whole-name search, with -1 for no match.
void TestPhoneList::find_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("exact");
    // Rows: Ana, andrei, Bogdan, \xC1rpad, Ion, ion, I\xF3n
    QTest::newRow("an") << QByteArray("an") << 0 << -1;
    QTest::newRow("AND") << QByteArray("AND") << 1 << -1;
    QTest::newRow("no match") << QByteArray("x") << -1 << -1;
    // An empty text is a prefix of any name, so the first row is found; as a whole name it matches
    // none of these.
    QTest::newRow("empty") << QByteArray("") << 0 << -1;
    QTest::newRow("whole name, other case") << QByteArray("ANA") << 0 << 0;
    QTest::newRow("exact finds the first of equals") << QByteArray("ION") << 4 << 4;
    // Searching ignores case for accented letters too: 0xE1 finds the name starting with 0xC1.
    QTest::newRow("code-page letter, lower for upper") << QByteArray("\xE1r") << 3 << -1;
    QTest::newRow("code-page letter exact") << QByteArray("\xE1RPAD") << 3 << 3;
    QTest::newRow("accent matters") << QByteArray("Io") << 4 << -1;
    // The accented letter skips Ion and ion at rows 4 and 5, since a plain o is a different
    // letter.
    QTest::newRow("accented o") << QByteArray("I\xD3") << 6 << -1;
    QTest::newRow("longer than any name") << QByteArray("Bogdanescu") << -1 << -1;
}

void TestPhoneList::find()
{
    QFETCH(QByteArray, text);
    QFETCH(int, prefix);
    QFETCH(int, exact);
    PhoneList list;
    fill(list, {"Ana", "andrei", "Bogdan", "\xC1rpad", "Ion", "ion", "I\xF3n"});
    const std::string_view t(text.constData(), std::size_t(text.size()));
    QCOMPARE(list.findPrefix(t), prefix);
    QCOMPARE(list.findExact(t), exact);
}

// Each keystroke of the search box finds on from the last one's row, but
// never past a row that a change of the list made the first match.
void TestPhoneList::findTypingOn()
{
    PhoneList list;
    fill(list, {"Ana", "andrei", "Bogdan", "Ion", "Ionel", "Ioana"});
    QCOMPARE(list.findPrefix("I"), 3);
    QCOMPARE(list.findPrefix("Io"), 3);
    // Rows 3 and 4 match "Io" but not "Ioa", so the search moves on to Ioana at row 5.
    QCOMPARE(list.findPrefix("Ioa"), 5);
    // The shorter text matches earlier rows again, so going on from row 5 would miss row 3.
    QCOMPARE(list.findPrefix("Io"), 3);  // a letter taken back
    QCOMPARE(list.findPrefix("Ian"), -1);
    QCOMPARE(list.findPrefix("Iana"), -1);
    QCOMPARE(list.findPrefix("Ioa"), 5);

    list.setName(0, "Ioan");
    // The last match was row 5, and Ioana there also starts with "Ioan". The rename put a match at
    // row 0, so the search has to begin at the top again.
    QCOMPARE(list.findPrefix("Ioan"), 0);  // typed on, but the list changed
    QCOMPARE(list.findPrefix("Ian"), -1);
    list.setName(1, "Iana");
    // "Ian" had just failed, and a longer text normally fails too. The rename ends that, so the
    // earlier failure must not be reused.
    QCOMPARE(list.findPrefix("Iana"), 1);
    list.sortByField(FieldName);  // Bogdan, Iana, Ioan, Ioana, Ion, Ionel
    QCOMPARE(list.findPrefix("Ioana"), 3);
    QCOMPARE(list.findPrefix("Io"), 2);
}

// The copy overwrites the target row, here Cora, with all fields and the image. The number of rows
// stays the same and the target's index is returned.
void TestPhoneList::copyRowCopiesEverything()
{
    PhoneList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.appendEntries({entry("Ana", "1", "a@x", "07", "str", "n"), entry("Bob"), entry("Cora")});
    list.setImage(0, 1);
    QCOMPARE(list.copyRow(0, 2), 2);
    QCOMPARE(list.entry(2), list.entry(0));
    QCOMPARE(list.image(2), 1);
    QCOMPARE(names(list), (Bytes{"Ana", "Bob", "Ana"}));
}

void TestPhoneList::selection()
{
    PhoneList list;
    fill(list, {"A", "B", "C", "D"});
    QCOMPARE(list.selectedRow(), -1);
    QSignalSpy changed(list.selection(), &QItemSelectionModel::selectionChanged);

    list.selectRow(2);
    QCOMPARE(list.selectedRow(), 2);
    QVERIFY(list.selection()->isRowSelected(2, {}));
    // Selecting a row takes in all its columns, but sets no current index.
    QCOMPARE(list.selection()->selectedIndexes().size(), FieldCount);
    QVERIFY(!list.selection()->currentIndex().isValid());

    // Rows outside the list are ignored without a fault, and the old selection stays.
    list.selectRow(4);
    list.selectRow(-1);
    QCOMPARE(list.selectedRow(), 2);

    list.selectRow(0);
    QCOMPARE(list.selectedRow(), 0);
    QVERIFY(!list.selection()->isRowSelected(2, {}));
    // Only the moves to rows 2 and 0 count; the two ignored calls sent no signal.
    QCOMPARE(changed.size(), 2);

    list.insertEmptyRow(0);
    QCOMPARE(list.selectedRow(), 1);  // the selection stays with its row
    // This removes the selected row itself. The selection becomes empty and does not pass to a
    // neighbour.
    list.removeEntry(1);
    QCOMPARE(list.selectedRow(), -1);

    list.selectRow(3);
    list.clearSelection();
    QCOMPARE(list.selectedRow(), -1);
}

// Clearing removes the rows and the selection with them. Even an empty prefix, which finds row 0
// in a filled list, then finds nothing.
void TestPhoneList::clearEmptiesList()
{
    PhoneList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(list, {"A", "B"});
    list.selectRow(1);
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.findPrefix(""), -1);
}

// Supplies main() with a QCoreApplication, so the tests need no display. The moc output is
// included below it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestPhoneList)
#include "tst_phonelist.moc"
