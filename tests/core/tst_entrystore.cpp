// The list's byte store and the reader that fills it in place.
#include "core/comparetext.h"
#include "core/entrystore.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "core/textlines.h"
#include "core/undo/listchange.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace carnetix;

namespace {

// The reader's target: the entries as plain records.
class Collect : public PhoneBookTarget {
public:
    std::vector<TPhoneEntry> entries;
    void applyValue(int, int) override {}
    void restoreLanguage(int, std::string_view) override {}
    void reportFault(const Fault &) override {}
    void appendEntries(EntryStore &&read) override
    {
        for (std::size_t r = 0; r < read.count(); ++r)
            entries.push_back(read.entry(r));
    }
};

// What the file's lines say the entries are, through the plain splitter.
std::vector<TPhoneEntry> expectedEntries(const std::string &bytes, std::size_t rows)
{
    const TextLines lines = TextLines::fromBytes(bytes);
    std::vector<TPhoneEntry> out(rows);
    for (std::size_t k = 0; k < rows; ++k)
        for (int f = 0; f < FieldCount; ++f) {
            const std::size_t line = BookLine::FirstEntry + 1 + BookLine::LinesPerEntry * k + std::size_t(f);
            if (line < lines.size())
                out[k].fields[std::size_t(f)] = lines.at(line);
        }
    return out;
}

std::string header(int count, const char *breakText = "\r\n")
{
    std::string text = "[Carnetix phone book]";
    for (int line = 1; line < BookLine::EntryCount; ++line)
        text += breakText + std::string(line <= BookLine::LangIndex ? "1" : "");
    return text + breakText + std::to_string(count) + breakText;
}

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

class TestEntryStore : public QObject {
    Q_OBJECT

private slots:
    void readerSplitsLikeTheLineSplitter_data();
    void readerSplitsLikeTheLineSplitter();
    void readerOnRandomBreaks();
    void editsKeepEveryField();
    void writerNumbersAndBlanks();
    void sortedListWritesItsOrder_data();
    void sortedListWritesItsOrder();
};

void TestEntryStore::readerSplitsLikeTheLineSplitter_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<int>("rows");
    // Each field is one line; the breaks vary.
    QTest::newRow("CR LF") << QByteArray("E1\r\nAna\r\n1\r\n\r\n\r\n\r\nnote\r\n") << 1;
    QTest::newRow("LF only") << QByteArray("E1\nAna\n1\n\n\n\nnote\n") << 1;
    QTest::newRow("lone CR") << QByteArray("E1\rAna\r1\r\r\r\rnote\r") << 1;
    QTest::newRow("LF CR is two breaks") << QByteArray("E1\n\rAna\n\r1\r\n\r\n\r\nx") << 1;
    QTest::newRow("no break at the end") << QByteArray("E1\r\nAna\r\n1\r\n\r\n\r\n\r\nnote") << 1;
    static constexpr char withNul[] = "E1\r\nAna\r\n1\0hidden\r\n\r\n\r\n\r\n";
    QTest::newRow("NUL ends the text") << QByteArray(withNul, sizeof withNul - 1) << 1;
    QTest::newRow("cut after the name") << QByteArray("E1\r\nAna") << 1;
    QTest::newRow("cut before the name") << QByteArray("E1\r\n") << 0;
    QTest::newRow("a CR at the very end") << QByteArray("E1\r\nAna\r\n1\r") << 1;
    QTest::newRow("lines across 16-byte blocks")
        << QByteArray("Entry #1 **************\r\n0123456789abcdefghij\r\n0123456789abcde\r\n"
                      "0123456789abcdef\r\n\xAA\xBA\xFE\xDE\x80\xFF\r\nAddress with blanks   \r\n"
                      "a note of thirty-one bytes here\r\nEntry #2\r\nB\r\n\r\n\r\n\r\n\r\n")
        << 2;
}

void TestEntryStore::readerSplitsLikeTheLineSplitter()
{
    QFETCH(QByteArray, entries);
    QFETCH(int, rows);
    const std::string bytes = header(rows) + entries.toStdString();
    Collect target;
    try {
        readPhoneBook(bytes, target);
    } catch (const ListIndexError &) {
        // A file cut inside its entries: those read so far arrived.
    }
    QCOMPARE(target.entries.size(), std::size_t(rows));
    const std::vector<TPhoneEntry> expected = expectedEntries(bytes, std::size_t(rows));
    for (int k = 0; k < rows; ++k)
        for (int f = 0; f < FieldCount; ++f)
            QCOMPARE(bytesOf(target.entries[std::size_t(k)].fields[std::size_t(f)]),
                     bytesOf(expected[std::size_t(k)].fields[std::size_t(f)]));
}

// Books of random fields with random breaks between them, each field from
// empty to longer than several 16-byte blocks.
void TestEntryStore::readerOnRandomBreaks()
{
    QRandomGenerator random(20261216);
    const char *const breaks[] = {"\r\n", "\n", "\r"};
    for (int book = 0; book < 300; ++book) {
        const int rows = int(random.bounded(1, 12));
        std::string bytes = header(rows, breaks[random.bounded(3)]);
        for (int k = 0; k < rows; ++k)
            for (int line = 0; line < BookLine::LinesPerEntry; ++line) {
                const int length = int(random.bounded(40));
                for (int i = 0; i < length; ++i)
                    bytes += char(random.bounded(32, 256));
                bytes += breaks[random.bounded(3)];
            }
        if (random.bounded(4) == 0)
            bytes.resize(random.bounded(quint32(bytes.size())));  // a file cut anywhere
        Collect target;
        try {
            readPhoneBook(bytes, target);
        } catch (const Fault &) {
        }
        const std::vector<TPhoneEntry> expected = expectedEntries(bytes, target.entries.size());
        for (std::size_t k = 0; k < target.entries.size(); ++k)
            QVERIFY2(target.entries[k] == expected[k],
                     qPrintable(QStringLiteral("book %1, entry %2").arg(book).arg(k)));
        // Only a cut file may hold fewer entries than it counts.
        if (target.entries.size() != std::size_t(rows))
            QVERIFY2(TextLines::fromBytes(bytes).size()
                         < std::size_t(BookLine::FirstEntry + BookLine::LinesPerEntry * rows),
                     qPrintable(QStringLiteral("book %1").arg(book)));
    }
}

// Random edits against a plain copy: fields written from texts that lie in
// the store itself, rows inserted and removed, the rows put in a new order,
// and enough dead bytes that the store is compacted again and again.
void TestEntryStore::editsKeepEveryField()
{
    QRandomGenerator random(7);
    EntryStore store;
    std::vector<TPhoneEntry> model;
    const auto text = [&] {
        std::string t(random.bounded(200), ' ');
        for (char &c : t)
            c = char(random.bounded(1, 256));
        return t;
    };
    for (int k = 0; k < 40; ++k) {
        TPhoneEntry e;
        for (std::string &f : e.fields)
            f = text();
        store.append(e);
        model.push_back(e);
    }
    std::size_t live = 0;
    for (int step = 0; step < 5000; ++step) {
        const std::size_t row = random.bounded(quint32(model.size()));
        const int field = int(random.bounded(FieldCount));
        switch (random.bounded(9)) {
        case 0:
            store.insertEmpty(row);
            model.insert(model.begin() + std::ptrdiff_t(row), TPhoneEntry{});
            break;
        case 1:
            if (model.size() > 1) {
                store.remove(row);
                model.erase(model.begin() + std::ptrdiff_t(row));
            }
            break;
        case 2: {
            // A view into the store, as a caller copying one row to another holds.
            const std::size_t from = random.bounded(quint32(model.size()));
            const int other = int(random.bounded(FieldCount));
            store.setField(row, field, store.field(from, other));
            model[row].fields[std::size_t(field)] = model[from].fields[std::size_t(other)];
            break;
        }
        case 3: {
            // A sort: the bytes are laid out again in the new order.
            PodVector<int> order;
            order.resizeUninitialized(model.size());
            for (std::size_t k = 0; k < model.size(); ++k)
                order[k] = int(k);
            std::shuffle(order.begin(), order.end(), random);
            store.reorder(order);
            std::vector<TPhoneEntry> reordered;
            for (const int k : order)
                reordered.push_back(model[std::size_t(k)]);
            model = std::move(reordered);
            std::size_t at = 0;
            for (const EntryRow &r : store.rows()) {
                QCOMPARE(r.at, at);
                at += r.length();
            }
            QCOMPARE(store.bytesHeld(), at);
            break;
        }
        default: {
            const std::string t = text();
            store.setField(row, field, t);
            model[row].fields[std::size_t(field)] = t;
        }
        }
        QCOMPARE(store.count(), model.size());
        const std::size_t checked = random.bounded(quint32(model.size()));
        QVERIFY2(store.entry(checked) == model[checked], qPrintable(QString::number(step)));
        QCOMPARE(EntryStore::headOf(store.name(checked)), EntryStore::headOf(model[checked].name()));
        live = 0;
        for (const TPhoneEntry &e : model)
            for (const std::string &f : e.fields)
                live += f.size();
        // Dead bytes never outweigh the live ones by more than a little.
        QVERIFY2(store.bytesHeld() <= 2 * live + (1 << 16) + 6 * 200, qPrintable(QString::number(step)));
    }
    for (std::size_t k = 0; k < model.size(); ++k)
        QVERIFY(store.entry(k) == model[k]);
}

// The writer counts its markers up digit by digit and copies fields in
// blocks: every marker past a carry, and a break at any place of a field.
void TestEntryStore::writerNumbersAndBlanks()
{
    PhoneList list;
    std::vector<TPhoneEntry> entries(10001);
    for (std::size_t k = 0; k < entries.size(); ++k)
        entries[k].fields[FieldNote] = std::string(k % 40, 'x');
    entries[99].fields[FieldName] = std::string("0123456789abcdef\r\n\0tail", 23);
    entries[99].fields[FieldAddress] = "\n";
    list.appendEntries(std::move(entries));
    const std::string text = phoneBookText(PhoneBookState{}, list);
    const TextLines lines = TextLines::fromBytes(text);
    QCOMPARE(lines.size(), std::size_t(BookLine::FirstEntry + BookLine::LinesPerEntry * 10001));
    for (std::size_t k = 0; k < 10001; ++k) {
        const std::size_t marker = BookLine::FirstEntry + BookLine::LinesPerEntry * k;
        QCOMPARE(bytesOf(lines.at(marker)), bytesOf("Entry #" + std::to_string(k + 1) + " ******************************"));
        QCOMPARE(bytesOf(lines.at(marker + 1 + FieldNote)), bytesOf(std::string(k % 40, 'x')));
    }
    QCOMPARE(bytesOf(lines.at(BookLine::FirstEntry + BookLine::LinesPerEntry * 99 + 1)),
             QByteArray("0123456789abcdef   tail"));
    QCOMPARE(bytesOf(lines.at(BookLine::FirstEntry + BookLine::LinesPerEntry * 99 + 1 + FieldAddress)),
             QByteArray(" "));
}

// A sort lays the store out again; the text written, an edit after it and
// the sort undone must all see the rows as the list shows them.
void TestEntryStore::sortedListWritesItsOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("small") << 3000;
    // Large enough that the sort and the store's new layout use two cores.
    QTest::newRow("two cores") << 100000;
}

void TestEntryStore::sortedListWritesItsOrder()
{
    QFETCH(int, count);
    QRandomGenerator random(11);
    std::vector<TPhoneEntry> entries(std::size_t(count), TPhoneEntry{});
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].fields[FieldName] = "N" + std::to_string(random.bounded(1000));
        entries[k].fields[FieldPhone] = std::to_string(k);
        entries[k].fields[FieldNote] = std::string(random.bounded(70), 'n');
    }
    const auto textOf = [](const std::vector<TPhoneEntry> &rows) {
        PhoneList list;
        list.appendEntries(std::vector(rows));
        return phoneBookText(PhoneBookState{}, list);
    };
    PhoneList list;
    list.appendEntries(std::vector(entries));
    // Dead bytes first, so the sort meets a store out of row order.
    for (int k = 0; k < 500; ++k)
        list.setField(int(random.bounded(count)), FieldEmail, "e" + std::to_string(k));
    std::vector<TPhoneEntry> shown;
    for (int r = 0; r < list.count(); ++r)
        shown.push_back(list.entry(r));

    ListChange sort;
    {
        ChangeRecorder recorder(list);
        list.sortByField(FieldName);
        sort = recorder.take();
    }
    std::vector<TPhoneEntry> sorted = shown;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TPhoneEntry &a, const TPhoneEntry &b) {
        return CompareText(a.name(), b.name()) < 0;
    });
    QCOMPARE(bytesOf(phoneBookText(PhoneBookState{}, list)), bytesOf(textOf(sorted)));

    list.setField(7, FieldAddress, "Strada Lunga 1");
    sorted[7].fields[FieldAddress] = "Strada Lunga 1";
    QCOMPARE(bytesOf(phoneBookText(PhoneBookState{}, list)), bytesOf(textOf(sorted)));

    sort.undo(list);
    const auto edited = std::find_if(shown.begin(), shown.end(), [&](const TPhoneEntry &e) {
        return e.fields[FieldPhone] == sorted[7].fields[FieldPhone];
    });
    QVERIFY(edited != shown.end());
    edited->fields[FieldAddress] = "Strada Lunga 1";
    QCOMPARE(bytesOf(phoneBookText(PhoneBookState{}, list)), bytesOf(textOf(shown)));
}

QTEST_APPLESS_MAIN(TestEntryStore)
#include "tst_entrystore.moc"
