// A recorded change is undone to the very rows and selection it found, and
// redone to the very rows it left, however many times.
#include "core/entrycommands.h"
#include "core/phonelist.h"
#include "core/undo/listchange.h"
#include "../common.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace carnetix;
using namespace carnetix::test;

namespace {

TPhoneEntry entry(const QString &name, const QString &phone)
{
    TPhoneEntry e;
    e.fields[FieldName] = name.toStdString();
    e.fields[FieldPhone] = phone.toStdString();
    e.fields[FieldNote] = (name + QLatin1Char('!')).toStdString();
    return e;
}

// Every field of every row, in order, and the selected row.
QStringList snapshot(const PhoneList &list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r) {
        QStringList fields;
        for (int f = 0; f < FieldCount; ++f)
            fields << QString::fromLatin1(list.field(r, f));
        out << fields.join(QLatin1Char('|'));
    }
    out << QStringLiteral("selected %1").arg(list.selectedRow());
    return out;
}

enum class Op { Add, Edit, Delete, Move, SortByPhone, Import, Clear };

void run(PhoneList &list, Op op, int row, const QString &name)
{
    switch (op) {
    case Op::Add: addEntry(list, entry(name, QStringLiteral("5"))); break;
    case Op::Edit: rewriteSelected(list, entry(name, QStringLiteral("6"))); break;
    case Op::Delete: removeSelected(list); break;
    case Op::Move: moveEntry(list, list.selectedRow(), row); break;
    case Op::SortByPhone: list.sortByField(FieldPhone); break;
    case Op::Import: {
        std::vector<TPhoneEntry> more{entry(name, QStringLiteral("0")), entry(QStringLiteral("Aa"), QStringLiteral("8"))};
        list.appendEntries(std::move(more));
        if (list.autoSort())
            list.sortByField(list.sortColumn());
        break;
    }
    case Op::Clear: list.clear(); break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Op)

class TestListChange : public QObject {
    Q_OBJECT

private slots:
    void undoRedo_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<bool>("autoSort");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("row");  // the drop target
        QTest::addColumn<QString>("name");

        QTest::newRow("add above the selected row") << Op::Add << false << 0 << 2 << 0 << "Nou";
        QTest::newRow("add at the end") << Op::Add << false << 0 << -1 << 0 << "Nou";
        QTest::newRow("add sorted by name") << Op::Add << true << int(FieldName) << 3 << 0 << "Bz";
        QTest::newRow("add sorted by phone") << Op::Add << true << int(FieldPhone) << 1 << 0 << "Bz";
        QTest::newRow("edit, unsorted") << Op::Edit << false << 0 << 1 << 0 << "Zed";
        QTest::newRow("edit moves the row") << Op::Edit << true << int(FieldName) << 0 << 0 << "Zed";
        QTest::newRow("edit sorted by phone") << Op::Edit << true << int(FieldPhone) << 4 << 0 << "Zed";
        QTest::newRow("delete the first row") << Op::Delete << false << 0 << 0 << 0 << "";
        QTest::newRow("delete a middle row") << Op::Delete << false << 0 << 2 << 0 << "";
        QTest::newRow("delete the last row") << Op::Delete << false << 0 << 4 << 0 << "";
        QTest::newRow("move down") << Op::Move << false << 0 << 1 << 3 << "";
        QTest::newRow("move up") << Op::Move << false << 0 << 4 << 0 << "";
        QTest::newRow("move, sorted") << Op::Move << true << int(FieldName) << 0 << 3 << "";
        QTest::newRow("sort") << Op::SortByPhone << false << 0 << 1 << 0 << "";
        QTest::newRow("import") << Op::Import << false << 0 << -1 << 0 << "Imp";
        QTest::newRow("import, sorted") << Op::Import << true << int(FieldName) << 2 << 0 << "Imp";
        QTest::newRow("clear") << Op::Clear << false << 0 << 2 << 0 << "";
    }

    void undoRedo()
    {
        QFETCH(Op, op);
        QFETCH(bool, autoSort);
        QFETCH(int, sortColumn);
        QFETCH(int, selected);
        QFETCH(int, row);
        QFETCH(QString, name);

        PhoneList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Not sorted by either field, names repeated.
        std::vector<TPhoneEntry> rows{entry(QStringLiteral("Dan"), QStringLiteral("3")),
                                      entry(QStringLiteral("Ana"), QStringLiteral("9")),
                                      entry(QStringLiteral("Cos"), QStringLiteral("1")),
                                      entry(QStringLiteral("Ana"), QStringLiteral("2")),
                                      entry(QStringLiteral("Emil"), QStringLiteral("7"))};
        list.appendEntries(std::move(rows));
        list.setSortColumn(sortColumn);
        list.setAutoSort(autoSort);
        list.selectRow(selected);
        const QStringList before = snapshot(list);

        ChangeRecorder recorder(list);
        run(list, op, row, name);
        ListChange change = recorder.take();
        const QStringList after = snapshot(list);
        QVERIFY(!change.empty());
        QVERIFY(after != before);

        for (int round = 0; round < 2; ++round) {
            change.undo(list);
            QCOMPARE(snapshot(list), before);
            change.redo(list);
            QCOMPARE(snapshot(list), after);
        }
        // A find still sees the names as the rows hold them.
        change.undo(list);
        QCOMPARE(list.findExact("Emil"), before.indexOf(QRegularExpression(QStringLiteral("Emil\\|.*"))));
    }

    void nothingChangedRecordsNothing()
    {
        PhoneList list;
        list.appendEntries({entry(QStringLiteral("A"), QStringLiteral("1")), entry(QStringLiteral("B"), QStringLiteral("2"))});
        list.selectRow(0);
        ChangeRecorder recorder(list);
        list.sortByField(FieldName);        // already in order
        rewriteSelected(list, list.entry(0));  // the same texts
        QVERIFY(recorder.take().empty());
    }

    void loadingIsNotRecordedOutsideARecorder()
    {
        PhoneList list;
        {
            ChangeRecorder recorder(list);
            QVERIFY(recorder.take().empty());
        }
        list.appendEntries({entry(QStringLiteral("A"), QStringLiteral("1"))});
        ChangeRecorder later(list);
        QVERIFY(later.take().empty());
    }
};

QTEST_GUILESS_MAIN(TestListChange)
#include "tst_listchange.moc"
