#include "../common.h"
#include "core/errors.h"
#include "core/filterlist.h"
#include "core/phonelist.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <random>

using namespace carnetix;

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

QList<QByteArray> namesOf(const FilterList &filter)
{
    QList<QByteArray> out;
    for (int r = 0; r < filter.rowCount(); ++r)
        out << QByteArray::fromStdString(filter.name(r));
    return out;
}

// Entries of these names, each with its index as the phone.
void appendNumbered(PhoneList &list, const std::vector<std::string> &names)
{
    std::vector<TPhoneEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i)
        entries.push_back(TPhoneEntry{{names[i], std::to_string(i), "", "", "", ""}});
    list.appendEntries(std::move(entries));
}

} // namespace

class TestFilterList : public QObject {
    Q_OBJECT

private slots:
    void contains_data();
    void contains();
    void order_data();
    void order();
    void orderIsConsistent();
    void rebuild();
    void rebuildFollowsEveryChange();
    void followedListIsSortedWhileIdle();
    void shownRowsFollowTheList_data();
    void shownRowsFollowTheList();
    void findRowByNameAndPhone();
    void equalNamesKeepListOrder();
    void equalNamesStayThroughASort();
    void longNamesInLocaleOrder();
    void manyNamesInLocaleOrder();
    void modelForTheView();
    void everyField();
};

void TestFilterList::contains_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("same case") << QByteArray("Ion") << QByteArray("ion") << true;
    QTest::newRow("upper-case name") << QByteArray("IONESCU") << QByteArray("ion") << true;
    QTest::newRow("inside") << QByteArray("Simion") << QByteArray("ion") << true;
    QTest::newRow("upper-case text") << QByteArray("simion") << QByteArray("ION") << true;
    QTest::newRow("accented letter must match") << QByteArray("I\xF3n") << QByteArray("ion") << false;
    QTest::newRow("accented letter matches itself") << QByteArray("I\xF3n") << QByteArray("\xF3n") << true;
    QTest::newRow("s-cedilla not folded") << QByteArray("\xAAtefan") << QByteArray("\xBA") << false;
    QTest::newRow("S-cedilla not folded") << QByteArray("\xBAtefan") << QByteArray("\xAA") << false;
    QTest::newRow("s-cedilla itself") << QByteArray("Mure\xBA" "an") << QByteArray("\xBA") << true;
    QTest::newRow("a-acute not folded") << QByteArray("\xC1rpad") << QByteArray("\xE1") << false;
    QTest::newRow("blanks count") << QByteArray("Ana Maria") << QByteArray("a m") << true;
    QTest::newRow("blank missing") << QByteArray("AnaMaria") << QByteArray("a m") << false;
    QTest::newRow("only signs fold nothing") << QByteArray("a[b") << QByteArray("{") << false;
    QTest::newRow("at the end") << QByteArray("Bogdan") << QByteArray("DAN") << true;
    QTest::newRow("longer than name") << QByteArray("Ion") << QByteArray("Ionel") << false;
    QTest::newRow("empty text") << QByteArray("x") << QByteArray("") << true;
    QTest::newRow("overlapping start") << QByteArray("aaab") << QByteArray("aab") << true;
}

void TestFilterList::contains()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    QFETCH(bool, found);
    QCOMPARE(nameContains(view(name), view(text)), found);
}

void TestFilterList::order_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("letters before case") << QByteArray("a") << QByteArray("B") << -1;
    QTest::newRow("lower before upper") << QByteArray("ion") << QByteArray("Ion") << -1;
    QTest::newRow("case decides late") << QByteArray("Ion") << QByteArray("ionescu") << -1;
    QTest::newRow("plain before accented") << QByteArray("Ion") << QByteArray("I\xF3n") << -1;
    QTest::newRow("accent ignored first") << QByteArray("I\xF3n") << QByteArray("Ioo") << -1;
    QTest::newRow("accent before case") << QByteArray("Ion") << QByteArray("i\xF3n") << -1;
    QTest::newRow("s-cedilla among s") << QByteArray("\xAAtefan") << QByteArray("Sz") << -1;
    QTest::newRow("s-cedilla after s") << QByteArray("Stefan") << QByteArray("\xAAtefan") << -1;
    QTest::newRow("accented capital among letters") << QByteArray("\xC1rpad") << QByteArray("Bob") << -1;
    QTest::newRow("a-acute lower first") << QByteArray("\xE1") << QByteArray("\xC1") << -1;
    QTest::newRow("l-stroke with l") << QByteArray("\xB3ukasz") << QByteArray("Lz") << -1;
    QTest::newRow("digits before letters") << QByteArray("9") << QByteArray("a") << -1;
    QTest::newRow("signs before digits") << QByteArray("-") << QByteArray("0") << -1;
    QTest::newRow("blank before letters") << QByteArray("Ana Z") << QByteArray("Anaa") << -1;
    QTest::newRow("shorter first") << QByteArray("Ion") << QByteArray("Ion ") << -1;
    QTest::newRow("empty first") << QByteArray("") << QByteArray("-") << -1;
    QTest::newRow("equal") << QByteArray("Ana \xAA") << QByteArray("Ana \xAA") << 0;
}

void TestFilterList::order()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, expected);
    QCOMPARE(sign(localeCompare(view(a), view(b))), expected);
    QCOMPARE(sign(localeCompare(view(b), view(a))), -expected);
}

void TestFilterList::orderIsConsistent()
{
    // A sort needs a strict weak order: no two different texts may compare
    // equal, and the order must be transitive over every pair of bytes.
    std::vector<std::string> texts;
    for (int b = 1; b < 256; ++b)
        texts.push_back(std::string(1, char(b)));
    std::sort(texts.begin(), texts.end(),
              [](const std::string &x, const std::string &y) { return localeCompare(x, y) < 0; });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts.size(); ++j)
            QCOMPARE(sign(localeCompare(texts[i], texts[j])), i < j ? -1 : i > j ? 1 : 0);
    }
}

void TestFilterList::rebuild()
{
    PhoneList list;
    list.appendEntries({
        TPhoneEntry{{"Simion", "3", "", "", "", ""}},
        TPhoneEntry{{"I\xF3n", "9", "", "", "", ""}},
        TPhoneEntry{{"IONESCU", "2", "", "", "", ""}},
        TPhoneEntry{{"Bogdan", "8", "", "", "", ""}},
        TPhoneEntry{{"Ion", "1", "", "", "", ""}},
    });
    FilterList filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&filter, &QAbstractItemModel::modelReset);

    filter.rebuild(list, "ion");
    QCOMPARE(reset.size(), 1);
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Ion", "IONESCU", "Simion"}));
    QCOMPARE(filter.phone(0), std::string("1"));
    QCOMPARE(filter.phone(1), std::string("2"));
    QCOMPARE(filter.phone(2), std::string("3"));

    filter.rebuild(list, "o");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Bogdan", "Ion", "IONESCU", "Simion"}));
    filter.rebuild(list, "n");
    QCOMPARE(namesOf(filter),
             (QList<QByteArray>{"Bogdan", "Ion", "I\xF3n", "IONESCU", "Simion"}));

    filter.rebuild(list, "zz");
    QCOMPARE(filter.rowCount(), 0);
    QVERIFY_THROWS_EXCEPTION(ListIndexError, filter.name(0));

    // The rows are copies: the list may change under them.
    filter.rebuild(list, "bog");
    list.removeEntry(3);
    QCOMPARE(filter.name(0), std::string("Bogdan"));
    QCOMPARE(filter.phone(0), std::string("8"));
}

// The pane keeps its order of the names between keystrokes; whatever changes
// the list must show at the next one.
void TestFilterList::rebuildFollowsEveryChange()
{
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"Ion", "1", "", "", "", ""}}, TPhoneEntry{{"Ana", "2", "", "", "", ""}},
                        TPhoneEntry{{"Dan", "3", "", "", "", ""}}});
    FilterList filter;
    const auto shows = [&](const char *text) {
        filter.rebuild(list, text);
        QList<QByteArray> out;
        for (int r = 0; r < filter.rowCount(); ++r)
            out << QByteArray::fromStdString(filter.name(r) + "/" + filter.phone(r));
        return out;
    };
    QCOMPARE(shows("n"), (QList<QByteArray>{"Ana/2", "Dan/3", "Ion/1"}));

    list.setName(0, "Bogdan");
    QCOMPARE(shows("n"), (QList<QByteArray>{"Ana/2", "Bogdan/1", "Dan/3"}));
    list.setField(1, FieldPhone, "22");
    QCOMPARE(shows("n"), (QList<QByteArray>{"Ana/22", "Bogdan/1", "Dan/3"}));
    list.removeEntry(2);
    QCOMPARE(shows("n"), (QList<QByteArray>{"Ana/22", "Bogdan/1"}));
    list.insertEmptyRow(0);
    list.setName(0, "Cornel");
    QCOMPARE(shows("n"), (QList<QByteArray>{"Ana/22", "Bogdan/1", "Cornel/"}));
    list.appendEntries({TPhoneEntry{{"Anca", "4", "", "", "", ""}}});
    QCOMPARE(shows("an"), (QList<QByteArray>{"Ana/22", "Anca/4", "Bogdan/1"}));
    list.sortByField(FieldName);
    list.removeEntry(0);  // Ana, now the first row
    QCOMPARE(shows("an"), (QList<QByteArray>{"Anca/4", "Bogdan/1"}));
    list.clear();
    QCOMPARE(shows(""), QList<QByteArray>{});

    // Another list at the same place in memory is another list.
    for (int round = 0; round < 2; ++round) {
        PhoneList other;
        other.appendEntries({TPhoneEntry{{round ? "Zoe" : "Yan", "9", "", "", "", ""}}});
        filter.rebuild(other, "");
        QCOMPARE(namesOf(filter), QList<QByteArray>{round ? "Zoe" : "Yan"});
    }
}

// A followed list has its order sorted on a worker once idle after a change;
// a rebuild never uses an order sorted for an older state of the list.
void TestFilterList::followedListIsSortedWhileIdle()
{
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"Ion", "1", "", "", "", ""}}, TPhoneEntry{{"Ana", "2", "", "", "", ""}},
                        TPhoneEntry{{"Dan", "3", "", "", "", ""}}});
    FilterList filter;
    filter.follow(&list);
    QTRY_VERIFY(filter.orderReady(list));
    filter.rebuild(list, "n");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Ana", "Dan", "Ion"}));

    list.setName(0, "Bogdan");
    QVERIFY(!filter.orderReady(list));
    QTRY_VERIFY(filter.orderReady(list));
    list.setName(1, "Zina");  // sorted for the state before this change
    filter.rebuild(list, "n");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Bogdan", "Dan", "Zina"}));

    list.removeEntry(2);
    list.sortByField(FieldName);
    QTRY_VERIFY(filter.orderReady(list));
    filter.rebuild(list, "");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Bogdan", "Zina"}));
    QCOMPARE(filter.phone(1), std::string("2"));
}

// Once rebuilt for a text, the rows follow each change of the list's texts
// by themselves, in the pane's order, until the pane is hidden.
void TestFilterList::shownRowsFollowTheList_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<QByteArray>>("shown");
    QTest::newRow("a matching name added") << "add" << QList<QByteArray>{"Ana/2", "Anca/9", "Dan/3", "Ioana/1"};
    QTest::newRow("renamed to match no more") << "rename" << QList<QByteArray>{"Ana/2", "Ioana/1"};
    QTest::newRow("renamed to match") << "rename in" << QList<QByteArray>{"Ana/2", "Dan/3", "Ioana/1", "Stan/4"};
    QTest::newRow("phone changed") << "phone" << QList<QByteArray>{"Ana/22", "Dan/3", "Ioana/1"};
    QTest::newRow("deleted") << "delete" << QList<QByteArray>{"Ana/2", "Ioana/1"};
    QTest::newRow("many appended") << "append" << QList<QByteArray>{"Ana/2", "Dan/3", "Ioana/1", "Zoltan/8", "Zorana/7"};
    QTest::newRow("emptied") << "clear" << QList<QByteArray>{};
}

void TestFilterList::shownRowsFollowTheList()
{
    QFETCH(QString, change);
    QFETCH(QList<QByteArray>, shown);
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"Ioana", "1", "", "", "", ""}}, TPhoneEntry{{"Ana", "2", "", "", "", ""}},
                        TPhoneEntry{{"Dan", "3", "", "", "", ""}}, TPhoneEntry{{"Mihai", "4", "", "", "", ""}}});
    FilterList filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.follow(&list);
    const auto rows = [&] {
        QList<QByteArray> out;
        for (int r = 0; r < filter.rowCount(); ++r)
            out << QByteArray::fromStdString(filter.name(r) + "/" + filter.phone(r));
        return out;
    };
    filter.rebuild(list, "an");
    QCOMPARE(rows(), (QList<QByteArray>{"Ana/2", "Dan/3", "Ioana/1"}));
    QSignalSpy before(&filter, &FilterList::aboutToRefresh);
    QSignalSpy after(&filter, &FilterList::refreshed);

    if (change == "add") {
        list.insertEmptyRow(1);
        list.setName(1, "Anca");
        list.setField(1, FieldPhone, "9");
    } else if (change == "rename") {
        list.setName(2, "Radu");
    } else if (change == "rename in") {
        list.setName(3, "Stan");
    } else if (change == "phone") {
        list.setField(1, FieldPhone, "22");
    } else if (change == "delete") {
        list.removeEntry(2);
    } else if (change == "append") {
        list.appendEntries({TPhoneEntry{{"Zorana", "7", "", "", "", ""}}, TPhoneEntry{{"Zoltan", "8", "", "", "", ""}},
                            TPhoneEntry{{"Zoe", "9", "", "", "", ""}}});
    } else if (change == "clear") {
        list.clear();
    }
    QTRY_COMPARE(rows(), shown);
    QVERIFY(filter.upToDate(list));
    // One change of the list, one refresh, told to the view around it.
    QCOMPARE(before.size(), 1);
    QCOMPARE(after.size(), 1);

    // A sort changes no name: nothing to refresh.
    list.sortByField(FieldPhone);
    QVERIFY(filter.upToDate(list));
    QTRY_VERIFY(filter.orderReady(list));
    QCoreApplication::processEvents();
    QCOMPARE(after.size(), 1);
    QCOMPARE(rows(), shown);

    // Hidden, the pane keeps its rows.
    filter.stopFollowing();
    list.appendEntries({TPhoneEntry{{"Ana Maria", "5", "", "", "", ""}}});
    QTRY_VERIFY(filter.orderReady(list));
    QCoreApplication::processEvents();
    QCOMPARE(rows(), shown);
    QVERIFY(!filter.upToDate(list));
}

// The row a refresh looks for: the first with the name and the phone, found
// among equal names and names alike but for case or accent.
void TestFilterList::findRowByNameAndPhone()
{
    std::vector<std::string> names;
    std::mt19937 random(11);
    const std::string pieces[] = {"an", "AN", "\xE1n", "a", "Ion ", "ion", "-", " "};
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        for (std::size_t k = 1 + random() % 4; k > 0; --k)
            name += pieces[random() % std::size(pieces)];
        names.push_back(name);
    }
    PhoneList list;
    appendNumbered(list, names);
    // The same name and phone twice: the first of them.
    list.appendEntries({TPhoneEntry{{names[5], "5", "", "", "", ""}}});
    FilterList filter;
    filter.rebuild(list, "n");
    QVERIFY(filter.rowCount() > 100);
    for (int r = 0; r < filter.rowCount(); ++r) {
        // Equal names stand together; the first of them with the phone.
        int first = r;
        for (int before = r - 1; before >= 0 && filter.name(before) == filter.name(r); --before)
            if (filter.phone(before) == filter.phone(r))
                first = before;
        QCOMPARE(filter.findRow(filter.name(r), filter.phone(r)), first);
    }
    QCOMPARE(filter.findRow(names[5], "no such phone"), -1);
    QCOMPARE(filter.findRow("Nobody", "1"), -1);
    filter.rebuild(list, "zz");
    QCOMPARE(filter.findRow(names[5], "5"), -1);
}

void TestFilterList::equalNamesKeepListOrder()
{
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"Ion", "first", "", "", "", ""}},
                        TPhoneEntry{{"Ana", "a", "", "", "", ""}},
                        TPhoneEntry{{"Ion", "second", "", "", "", ""}}});
    FilterList filter;
    filter.rebuild(list, "");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Ana", "Ion", "Ion"}));
    QCOMPARE(filter.phone(1), std::string("first"));
    QCOMPARE(filter.phone(2), std::string("second"));
}

// A sort changes no name, so the pane keeps its order, equal names too; a
// changed name sorts it again, in the list's order of then.
void TestFilterList::equalNamesStayThroughASort()
{
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"Ion", "9", "", "", "", ""}}, TPhoneEntry{{"Ana", "5", "", "", "", ""}},
                        TPhoneEntry{{"Ion", "1", "", "", "", ""}}});
    FilterList filter;
    filter.rebuild(list, "");
    list.sortByField(FieldPhone);
    QVERIFY(filter.orderReady(list));
    filter.rebuild(list, "");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Ana", "Ion", "Ion"}));
    QCOMPARE(filter.phone(1), std::string("9"));

    list.setName(1, "Anca");
    filter.rebuild(list, "");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Anca", "Ion", "Ion"}));
    QCOMPARE(filter.phone(1), std::string("1"));
}

void TestFilterList::longNamesInLocaleOrder()
{
    // Names alike in their first 16 letters, differing later only in accent
    // or case, and names that end early: the pane's order is localeCompare's.
    const std::vector<std::string> names{
        "Popescu Ion Vasile", "Popescu Ion Vasil\xE9", "POPESCU ION VASILE", "popescu ion vasile",
        "Popescu Ion Vasi", "Popescu Ion Vasile ", "Popescu-Ion Vasile", "Popescu Ion Vas",
        "Popescu Ion V\xE1sile", "Popescu Ion Vasile", "Ana", "ana", "\xC1na", "An", "Ana-Maria"};
    PhoneList list;
    appendNumbered(list, names);
    FilterList filter;
    filter.rebuild(list, "");

    const std::vector<std::size_t> expected = test::stableOrder(names, localeCompare);
    QList<QByteArray> phones;
    for (int r = 0; r < filter.rowCount(); ++r)
        phones << QByteArray::fromStdString(filter.phone(r));
    QList<QByteArray> order;
    for (std::size_t i : expected)
        order << QByteArray::number(qulonglong(i));
    QCOMPARE(phones, order);
}

void TestFilterList::manyNamesInLocaleOrder()
{
    // Random names from a few letters, accents, cases, signs and zero bytes,
    // many sharing long beginnings and some repeated: the pane's order must be
    // a stable sort by localeCompare, also past the first bytes of a name.
    const std::string pieces[] = {"a", "A", "\xE1", "\xC1", "b", "s", "\xBA", "\xAA", " ", "-",
                                  "1", std::string(1, '\0'), "Popescu Ion Vasile "};
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        std::string name = i % 7 ? "Popescu Ion Vasile" : "";
        for (std::size_t k = random() % 12; k > 0; --k)
            name += pieces[random() % std::size(pieces)];
        names.push_back(name);
        if (i % 50 == 0)
            names.push_back(name);
    }
    PhoneList list;
    appendNumbered(list, names);
    FilterList filter;
    filter.rebuild(list, "");

    const std::vector<std::size_t> expected = test::stableOrder(names, localeCompare);
    QCOMPARE(filter.rowCount(), int(names.size()));
    for (int r = 0; r < filter.rowCount(); ++r) {
        const std::size_t at = expected[std::size_t(r)];
        QCOMPARE(filter.phone(r), std::to_string(at));
        QCOMPARE(filter.name(r), names[at]);
    }
}

void TestFilterList::modelForTheView()
{
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"\xAA" "erban", "0721 \xE3", "", "", "", ""}}});
    FilterList filter;
    filter.setHeading(0, "Nume");
    filter.setHeading(1, "Telefon");
    filter.setRowImage(QString("arrow"));
    filter.rebuild(list, "erb");
    QCOMPARE(filter.columnCount(), 3);  // name, phone, where it was found
    QCOMPARE(filter.data(filter.index(0, 0)).toString(), QString::fromUtf16(u"\u015Eerban"));
    QCOMPARE(filter.data(filter.index(0, 1)).toString(), QString::fromUtf16(u"0721 \u0103"));
    QCOMPARE(filter.data(filter.index(0, 0), Qt::DecorationRole).toString(), QString("arrow"));
    QVERIFY(!filter.data(filter.index(0, 1), Qt::DecorationRole).isValid());
    QCOMPARE(filter.headerData(1, Qt::Horizontal).toString(), QString("Telefon"));
    QCOMPARE(filter.heading(0), QString("Nume"));
}

// Looking in every field: a number by its digits, and the pane says where it
// was found; back to the names, the pane is as before.
void TestFilterList::everyField()
{
    PhoneList list;
    list.appendEntries({TPhoneEntry{{"Ana", "021 111", "", "+40 722 123 456", "", ""}},
                        TPhoneEntry{{"Bogdan", "0722 123 456", "", "", "", ""}},
                        TPhoneEntry{{"Dan", "031", "", "", "", "vecin 0722"}},
                        TPhoneEntry{{"Ion 0722123", "", "", "", "", ""}}});
    FilterList filter;
    filter.setFieldNames({"Nume", "Telefon", "E-mail", "Mobil", "Adresa", "Nota"});
    filter.rebuild(list, "0722123");
    QCOMPARE(namesOf(filter), QList<QByteArray>{"Ion 0722123"});
    QCOMPARE(filter.foundField(0), int(FieldName));

    filter.setEveryField(true);
    filter.rebuild(list, "0722123");
    QCOMPARE(namesOf(filter), (QList<QByteArray>{"Ana", "Bogdan", "Ion 0722123"}));
    QCOMPARE(filter.foundField(0), int(FieldMobile));
    QCOMPARE(filter.data(filter.index(0, FilterList::FoundColumn)).toString(), QString("Mobil: +40 722 123 456"));
    QCOMPARE(filter.data(filter.index(1, FilterList::FoundColumn)).toString(), QString("Telefon: 0722 123 456"));
    QCOMPARE(filter.data(filter.index(2, FilterList::FoundColumn)).toString(), QString("Nume"));
    filter.rebuild(list, "vecin");
    QCOMPARE(namesOf(filter), QList<QByteArray>{"Dan"});
    QCOMPARE(filter.foundField(0), int(FieldNote));

    filter.setEveryField(false);
    filter.rebuild(list, "vecin");
    QCOMPARE(filter.rowCount(), 0);
    QVERIFY_THROWS_EXCEPTION(ListIndexError, filter.foundField(0));
}

QTEST_GUILESS_MAIN(TestFilterList)
#include "tst_filterlist.moc"
