// What the entry dialog's "Ok", the delete command and a drop do to the list.
#include "core/entrycommands.h"
#include "core/phonelist.h"
#include "../common.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

namespace {

// The four fields not set here stay empty. Both texts are copied into the entry, so a pointer into
// a temporary will do.
TPhoneEntry named(const char *name, const char *phone = "")
{
    TPhoneEntry e;
    e.fields[FieldName] = name;
    e.fields[FieldPhone] = phone;
    return e;
}

// Each row is "name" or "name/phone": "a/1" gives name a and phone 1, and "X" leaves the phone
// empty. Call it before automatic sorting is switched on if the rows are to stand in the order
// written.
void fill(PhoneList &list, const QStringList &rows)
{
    std::vector<TPhoneEntry> entries;
    for (const QString &r : rows) {
        const QStringList parts = r.split(QLatin1Char('/'));
        TPhoneEntry e;
        e.fields[FieldName] = parts[0].toStdString();
        if (parts.size() > 1)
            e.fields[FieldPhone] = parts[1].toStdString();
        entries.push_back(e);
    }
    list.appendEntries(std::move(entries));
}

} // namespace

class TestEntryCommands : public QObject {
    Q_OBJECT

private slots:
    // A selection of -1 means none. In the rows with a selection, the one expected afterwards is
    // the row right above the row selected before, at its new place, or row 0 if it is still
    // first.
    void add_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("autoSort");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");

        QTest::newRow("empty list") << QStringList{} << -1 << false << "A" << QStringList{"A"} << -1;
        // Y moves from 1 to 2, so the row above it is 1, the new N.
        QTest::newRow("above the selected row")
            << QStringList{"X", "Y", "Z"} << 1 << false << "N" << QStringList{"X", "N", "Y", "Z"} << 1;
        QTest::newRow("no selection appends")
            << QStringList{"X", "Y", "Z"} << -1 << false << "N" << QStringList{"X", "Y", "Z", "N"} << -1;
        QTest::newRow("first row selected")
            << QStringList{"X", "Y"} << 0 << false << "N" << QStringList{"N", "X", "Y"} << 0;
        QTest::newRow("sorted, new row right above")
            << QStringList{"A", "C", "E"} << 1 << true << "B" << QStringList{"A", "B", "C", "E"} << 1;
        // D sorts in below C, which stays at 1, so the row above it is A at 0 and not the new row.
        QTest::newRow("sorted, another row above")
            << QStringList{"A", "C", "E"} << 1 << true << "D" << QStringList{"A", "C", "D", "E"} << 0;
        QTest::newRow("sorted, selected row first stays")
            << QStringList{"A", "C", "E"} << 0 << true << "Z" << QStringList{"A", "C", "E", "Z"} << 0;
    }

    void add()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, selected);
        QFETCH(bool, autoSort);
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);

        PhoneList list;
        fill(list, rows);
        // Switched on after the filling; the sorted cases list their rows in name order already,
        // so the selected index still means the same row.
        list.setAutoSort(autoSort);
        list.selectRow(selected);
        addEntry(list, named(name.toLatin1().constData(), "07"));
        QCOMPARE(names(list), after);
        QCOMPARE(list.selectedRow(), selectedAfter);
        // Looked up by name, since sorting may put the new row away from the selected one. The
        // name must therefore be unique in the row's data.
        const int added = int(after.indexOf(name));
        QCOMPARE(list.field(added, FieldPhone), std::string("07"));
        QCOMPARE(list.image(added), 0);
    }

    // With automatic sorting on another column, the list ends sorted on the
    // final texts, not on the empty or old ones met while the name was set.
    void sortedByPhoneAfterOk()
    {
        PhoneList list;
        fill(list, {"a/1", "b/3", "c/5"});
        list.setSortColumn(FieldPhone);
        list.setAutoSort(true);
        list.selectRow(0);
        // Phone 1 becomes 9, so the row goes from first to last behind 3 and 5, and the selection
        // follows it to index 2.
        rewriteSelected(list, named("a", "9"));
        QCOMPARE(names(list), (QStringList{"b", "c", "a"}));
        QCOMPARE(list.selectedRow(), 2);

        list.selectRow(1);  // c/5
        // Phone 4 sorts between 3 and 5. The selected c moves from 1 to 2, and the row above it,
        // the new d at 1, ends up selected.
        addEntry(list, named("d", "4"));
        QCOMPARE(names(list), (QStringList{"b", "d", "c", "a"}));
        QCOMPARE(list.selectedRow(), 1);
    }

    void rewriteWritesAllFields()
    {
        PhoneList list;
        fill(list, {"X/1", "Y/2"});
        list.selectRow(1);
        TPhoneEntry e;
        // All six fields differ from the old ones, so one left unwritten shows up in the
        // comparison of whole entries. The last holds bytes outside ASCII, which must pass through
        // unchanged.
        e.fields = {"Yy", "22", "y@x", "07", "Str", "\x81\xFF"};
        rewriteSelected(list, e);
        QCOMPARE(list.entry(1), e);
        QCOMPARE(list.selectedRow(), 1);

        // With nothing selected the rewrite must leave the list as it is.
        list.clearSelection();
        rewriteSelected(list, named("nobody"));
        QCOMPARE(names(list), (QStringList{"X", "Yy"}));
    }

    // After a delete the index stays selected if a row moves up into it, and the new last row is
    // selected if the last one went. Deleting row 0 is the exception: nothing is selected, even
    // when rows remain.
    void remove_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("middle") << QStringList{"X", "Y", "Z"} << 1 << QStringList{"X", "Z"} << 1;
        QTest::newRow("last") << QStringList{"X", "Y", "Z"} << 2 << QStringList{"X", "Y"} << 1;
        QTest::newRow("first") << QStringList{"X", "Y", "Z"} << 0 << QStringList{"Y", "Z"} << -1;
        QTest::newRow("only row") << QStringList{"X"} << 0 << QStringList{} << -1;
        QTest::newRow("none selected") << QStringList{"X", "Y"} << -1 << QStringList{"X", "Y"} << -1;
    }

    void remove()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, selected);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);
        PhoneList list;
        fill(list, rows);
        list.selectRow(selected);
        removeSelected(list);
        QCOMPARE(names(list), after);
        QCOMPARE(list.selectedRow(), selectedAfter);
    }

    void move_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("autoSort");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");
        // The target is the index the row has after the move, not a gap to insert at: B from 1 to
        // 3 gives A C D B, where a gap before D would give A C B D.
        QTest::newRow("down") << 1 << 3 << false << QStringList{"A", "C", "D", "B"} << 3;
        QTest::newRow("up") << 3 << 1 << false << QStringList{"A", "D", "B", "C"} << 1;
        QTest::newRow("onto itself") << 1 << 1 << false << QStringList{"A", "B", "C", "D"} << 1;
        QTest::newRow("first to last") << 0 << 3 << false << QStringList{"B", "C", "D", "A"} << 3;
        QTest::newRow("last to first") << 3 << 0 << false << QStringList{"D", "A", "B", "C"} << 0;
        // Sorted by name, the copy sorts straight back into the place of its
        // source; whatever row then stands at the target index is selected.
        QTest::newRow("sorted: order stays, the row at the target index is selected")
            << 1 << 3 << true << QStringList{"A", "B", "C", "D"} << 3;
        QTest::newRow("sorted, upwards: the row at the target index is selected")
            << 3 << 0 << true << QStringList{"A", "B", "C", "D"} << 0;
    }

    void move()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(bool, autoSort);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);
        PhoneList list;
        // Attached while the list is still empty, so it also follows the appending. It checks the
        // model's signals and indexes at each change and reports a breach as a test failure.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<TPhoneEntry> entries;
        // Each field carries its row's name, so a field left behind or mixed up with another row's
        // is noticed. The loop variable is a std::string because "tel " + n would not compile with
        // two char pointers.
        for (const std::string n : {"A", "B", "C", "D"})
            entries.push_back(TPhoneEntry{{n, "tel " + n, n + "@x", "07" + n, "Str " + n, "note " + n}});
        list.appendEntries(std::move(entries));
        // Marks the source row alone; the other rows must still have image 0 at the end.
        list.setImage(source, 1);
        list.setAutoSort(autoSort);
        list.selectRow(source);
        // A copy taken before the move, as the index may belong to another row afterwards.
        const TPhoneEntry moved = list.entry(source);

        moveEntry(list, source, target);
        QCOMPARE(names(list), after);
        QCOMPARE(list.selectedRow(), selectedAfter);
        // Found by name, because with sorting the row need not be at the target: B dropped from 1
        // on 3 is back at 1, while row 3 is selected.
        const int movedAt = int(after.indexOf(QString::fromStdString(moved.name())));
        if (!autoSort)
            QCOMPARE(movedAt, target);  // below the target downwards, above it upwards
        // All six fields and the image travel with the moved row; the others keep theirs.
        QCOMPARE(list.entry(movedAt), moved);
        // Name, note and image must still belong together in each row, which the order of the
        // names alone would not show.
        for (int r = 0; r < list.count(); ++r) {
            const std::string n(list.field(r, FieldName));
            QCOMPARE(std::string(list.field(r, FieldNote)), "note " + n);
            QCOMPARE(list.image(r), r == movedAt ? 1 : 0);
        }
    }
};

// Creates a QCoreApplication for the tests but no GUI application, so they need no display.
QTEST_GUILESS_MAIN(TestEntryCommands)
#include "tst_entrycommands.moc"
