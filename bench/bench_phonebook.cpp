// Times the phone book operations that grow with the number of entries,
// each beside its reference and goal, without any window.
// Usage: carnetix_bench [entries ...]   (default 10000 100000 1000000)
// The hidden option --peak-of FOLDER (or "-" for no book) loads the book of
// the folder into a list and prints the peak memory: run as a child, so the
// figure is that of a process that holds only the book.

#include "core/entrycommands.h"
#include "core/filterlist.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "core/undo/listchange.h"
#include "benchdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace carnetix;
using namespace carnetix::bench;

namespace {

class ListTarget : public PhoneBookTarget {
public:
    explicit ListTarget(PhoneList &list) : m_list(list) {}
    void applyValue(int, int) override {}
    void restoreLanguage(int, std::string_view) override {}
    void reportFault(const Fault &fault) override { std::fprintf(stderr, "fault: %s\n", fault.what()); }
    void appendEntries(EntryStore &&entries) override { m_list.appendStore(std::move(entries)); }

private:
    PhoneList &m_list;
};

int peakChild(const char *folder)
{
    PhoneList list;
    if (std::strcmp(folder, "-") != 0) {
        ListTarget target(list);
        PhoneBookFile(QString::fromLocal8Bit(folder)).load(target);
        if (list.count() == 0)
            return 1;
    }
    printPeak();
    return 0;
}

struct Figures {
    double fileMiB = 0;
    Timing fill;
    Timing lineCount;
    Timing read;
    SaveFigures save;
    SaveFigures saveSorted;
    long peakKiB = -1;
    Timing add;
    Timing addSorted;
    Timing edit;
    Timing remove;
    Timing drop;
    Timing undoRemove;
    Timing undoDrop;
    Timing sortPhone;
    Timing sortName;
    Timing filterFirst;
    Timing filterIdle;
    Timing filterA;
    Timing filterAn;
    int rowsA = 0;
    int rowsAn = 0;
    Timing searchTop;
    Timing searchBottom;
};

Figures run(int count)
{
    Figures f;
    QTemporaryDir dir;
    const PhoneBookFile file(dir.path());
    const PhoneBookState state{100, 100, 800, 500, {150, 50, 100, 60, 195, 37}, 241, {120, 80}, 0};
    const int runs = runsFor(count);
    {
        PhoneList list;
        std::vector<TPhoneEntry> entries = makeEntries(count);
        f.fill = timeOnce([&] { list.appendEntries(std::move(entries)); });
        file.save(state, list);  // from now on every save makes a backup, as usual
    }
    f.fileMiB = double(QFileInfo(file.dataPath()).size()) / (1024.0 * 1024.0);

    // The reference first, so both read from a warm page cache.
    f.lineCount = lineCountReference(file.dataPath(), runs);
    std::unique_ptr<PhoneList> loaded;
    f.read = medianOf(
        runs,
        [&] {
            ListTarget target(*loaded);
            file.load(target);
        },
        [&] {
            // Fresh memory, as a start meets it, for the reference too.
            loaded.reset();
            releaseSpareBlocks();
            loaded = std::make_unique<PhoneList>();
        });
    PhoneList &list = *loaded;
    if (list.count() != count)
        std::fprintf(stderr, "read %d entries of %d\n", list.count(), count);

    f.peakKiB = childPeakKilobytes({QStringLiteral("--peak-of"), dir.path()});

    // One keystroke's find: the whole name, found from the top.
    const std::string nearTop(list.field(5, FieldName));
    const std::string nearBottom(list.field(count - 5, FieldName));
    int found = 0;
    // Each run from the top: the empty text first, as an emptied search box
    // has it, so the find does not go on from the last one's row.
    const auto fromTop = [&] { list.findPrefix({}); };
    f.searchTop = medianOf(KeystrokeRuns, [&] { found = list.findPrefix(nearTop); }, fromTop);
    if (found != 5)
        std::fprintf(stderr, "search near the top found row %d\n", found);
    f.searchBottom = medianOf(KeystrokeRuns, [&] { found = list.findPrefix(nearBottom); }, fromTop);
    if (found != count - 5)
        std::fprintf(stderr, "search near the bottom found row %d\n", found);

    // Near the top, where a row moves the most of the others. Each add is
    // undone by removing the new row, which is then the selected one.
    const int near = std::min(10, count / 4);
    TPhoneEntry added;
    added.fields[FieldName] = "Zamfir Ion 1";
    added.fields[FieldPhone] = "021 5550000";
    list.selectRow(near);
    std::vector<Timing> adds;
    std::vector<Timing> removes;
    for (int i = 0; i < KeystrokeRuns; ++i) {
        adds.push_back(timeOnce([&] { addEntry(list, added); }));
        removes.push_back(timeOnce([&] { removeSelected(list); }));
    }
    f.add = median(adds);
    f.remove = median(removes);
    // The entry dialog's "Ok" on the selected row with a new phone.
    std::vector<Timing> edits;
    list.selectRow(near);
    for (int i = 0; i < KeystrokeRuns; ++i) {
        TPhoneEntry changed = list.entry(near);
        changed.fields[FieldPhone] = "021 555000" + std::to_string(i);
        edits.push_back(timeOnce([&] { rewriteSelected(list, changed); }));
    }
    f.edit = median(edits);
    // A drop far down and the drop back, in turns.
    std::vector<Timing> drops;
    list.selectRow(near);
    for (int i = 0; i < KeystrokeRuns; ++i) {
        drops.push_back(timeOnce([&] { moveEntry(list, near, count - near); }));
        drops.push_back(timeOnce([&] { moveEntry(list, count - near, near); }));
    }
    f.drop = median(drops);
    if (list.count() != count || list.field(near, FieldName) == "Zamfir Ion 1")
        std::fprintf(stderr, "the edits did not undo\n");
    // The recorded change of a delete and of a drop, undone.
    std::vector<Timing> undoRemoves;
    std::vector<Timing> undoDrops;
    for (int i = 0; i < KeystrokeRuns; ++i) {
        list.selectRow(near);
        ListChange removal;
        {
            ChangeRecorder recorder(list);
            removeSelected(list);
            removal = recorder.take();
        }
        undoRemoves.push_back(timeOnce([&] { removal.undo(list); }));
        ListChange drop;
        {
            ChangeRecorder recorder(list);
            moveEntry(list, near, count - near);
            drop = recorder.take();
        }
        undoDrops.push_back(timeOnce([&] { drop.undo(list); }));
    }
    f.undoRemove = median(undoRemoves);
    f.undoDrop = median(undoDrops);
    if (list.count() != count)
        std::fprintf(stderr, "the undo left %d rows\n", list.count());

    // Each sort starts from the order of the other column.
    list.sortByField(FieldName);
    std::vector<Timing> byPhone;
    std::vector<Timing> byName;
    for (int i = 0; i < runs; ++i) {
        byPhone.push_back(timeOnce([&] { list.sortByField(FieldPhone); }));
        byName.push_back(timeOnce([&] { list.sortByField(FieldName); }));
    }
    f.sortPhone = median(byPhone);
    f.sortName = median(byName);

    // An add with automatic sorting on, the list sorted by name: the new row
    // takes its place without a check of the whole list.
    list.setAutoSort(true);
    std::vector<Timing> sortedAdds;
    for (int i = 0; i < KeystrokeRuns; ++i) {
        list.selectRow(near);
        sortedAdds.push_back(timeOnce([&] { addEntry(list, added); }));
        list.removeEntry(list.findExact(added.name()));
    }
    list.setAutoSort(false);
    f.addSorted = median(sortedAdds);

    // Names out of order, as in a book sorted by another column. "a" is
    // typed into an empty box, the pane still holding the last rows, then "an".
    list.sortByField(FieldPhone);
    FilterList filter;
    // The first keystroke after the list changed also sorts the pane's order
    // of the names, once; the keystrokes after it only pass over them.
    f.filterFirst = timeOnce([&] { filter.rebuild(list, "a"); });
    {
        // As in the window: the pane follows the list and sorts again on a
        // worker once the program is idle after a change.
        FilterList followed;
        followed.follow(&list);
        list.setField(count / 2, FieldPhone, "0700 000 000");
        while (!followed.orderReady(list))
        {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        f.filterIdle = timeOnce([&] { followed.rebuild(list, "a"); });
    }
    std::vector<Timing> one;
    std::vector<Timing> two;
    for (int i = 0; i < KeystrokeRuns; ++i) {
        one.push_back(timeOnce([&] { filter.rebuild(list, "a"); }));
        f.rowsA = filter.rowCount();
        two.push_back(timeOnce([&] { filter.rebuild(list, "an"); }));
        f.rowsAn = filter.rowCount();
    }
    f.filterA = median(one);
    f.filterAn = median(two);

    // Saves of the list as a user has it: read from the file, in the file's
    // order, then sorted by a click on the name column.
    loaded.reset();
    {
        PhoneList fresh;
        ListTarget target(fresh);
        file.load(target);
        f.save = saveAgainstCopy(file.dataPath(), runs, [&] { file.save(state, fresh); });
        fresh.sortByField(FieldName);
        f.saveSorted = saveAgainstCopy(file.dataPath(), runs, [&] { file.save(state, fresh); });
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak-of") == 0)
        return peakChild(argv[2]);

    const std::vector<int> counts = countsFrom(argc, argv);
    const long baselineKiB = childPeakKilobytes({QStringLiteral("--peak-of"), QStringLiteral("-")});
    const std::vector<Figures> all = runEach(counts, run);

    const auto cpu = [&](Timing Figures::*t) { return column(all, [t](const Figures &f) { return (f.*t).cpuMs; }); };
    const auto faults = [&](Timing Figures::*t) {
        return column(all, [t](const Figures &f) { return (f.*t).faults; });
    };
    const auto mib = [](long kib) { return kib < 0 ? std::nan("") : double(kib) / 1024.0; };
    Table table(counts);
    table.heading("read the file");
    table.info("reference: read + count '\\n' (memchr), ms", cpu(&Figures::lineCount), -1);
    table.info("read: load + parse + fill the list, ms", cpu(&Figures::read), -1);
    table.ratio("read / reference", cpu(&Figures::read), cpu(&Figures::lineCount), 8);
    table.info("reference: minor page faults", faults(&Figures::lineCount), 0);
    table.info("read: minor page faults", faults(&Figures::read), 0);
    table.info("fill a list from a vector (information), ms", cpu(&Figures::fill), -1);
    table.heading("peak memory of a child that loads the book");
    const std::vector<double> sizes = column(all, [](const Figures &f) { return f.fileMiB; });
    const std::vector<double> peaks = column(all, [&](const Figures &f) { return mib(f.peakKiB); });
    table.info("file size, MiB", sizes);
    table.info("child without a book (VmHWM), MiB", std::vector<double>(counts.size(), mib(baselineKiB)));
    table.info("child holding the book (VmHWM), MiB", peaks);
    table.ratio("peak / file size", peaks, sizes, 1.8);
    std::vector<double> above;
    for (double p : peaks)
        above.push_back(p - mib(baselineKiB));
    table.ratio("(peak - without a book) / file size", above, sizes, 1.8);
    table.heading("save with backup, the list as read (file order)");
    table.saveRows(column(all, [](const Figures &f) { return f.save; }), true);
    table.heading("save with backup, the list sorted by name");
    table.saveRows(column(all, [](const Figures &f) { return f.saveSorted; }), false);
    table.heading("edits, near the top (row 10) with 5 runs each");
    table.limitMs("add a row (addEntry above the selected), ms", cpu(&Figures::add), editGoalMs, EditGoal);
    table.limitMs("add with automatic sorting on (list sorted by name), ms", cpu(&Figures::addSorted), editGoalMs, EditGoal);
    table.limitMs("edit the selected row (a new phone), ms", cpu(&Figures::edit), editGoalMs, EditGoal);
    table.limitMs("remove the selected row, ms", cpu(&Figures::remove), editGoalMs, EditGoal);
    table.limitMs("drop a row (10 -> bottom - 10 and back), ms", cpu(&Figures::drop), editGoalMs, EditGoal);
    table.limitMs("undo a delete (recorded change), ms", cpu(&Figures::undoRemove), editGoalMs, EditGoal);
    table.limitMs("undo a drop (recorded change), ms", cpu(&Figures::undoDrop), editGoalMs, EditGoal);
    table.heading("sort, each from the other column's order");
    const double sortGoal = sortGoalMs(counts.back());
    const auto wallOf = [&](Timing Figures::*t) { return column(all, [t](const Figures &f) { return (f.*t).wallMs; }); };
    table.limitMs("sort by phone, ms", cpu(&Figures::sortPhone), sortGoal);
    table.limitMs("sort by name, ms", cpu(&Figures::sortName), sortGoal);
    table.limitMs("sort by name, wall ms (two cores)", wallOf(&Figures::sortName), sortGoal);
    table.info("sort by name: minor page faults", faults(&Figures::sortName), 0);
    table.heading("filter pane, list sorted by phone");
    table.info("first keystroke after a change, no idle moment (sorts the names), ms", cpu(&Figures::filterFirst), 1);
    table.limitMs("first keystroke after a change, once idle (sorted on a worker), ms", cpu(&Figures::filterIdle), 80);
    table.limitMs("filter \"a\" (typed into an empty box), ms", cpu(&Figures::filterA), 80);
    table.limitMs("filter \"an\" (after \"a\"), ms", cpu(&Figures::filterAn), 80);
    table.info("filter \"a\": minor page faults", faults(&Figures::filterA), 0);
    table.info("rows matching \"a\"", column(all, [](const Figures &f) { return double(f.rowsA); }), 0);
    table.info("rows matching \"an\"", column(all, [](const Figures &f) { return double(f.rowsAn); }), 0);
    table.heading("search, a whole name found from the top");
    table.limitMs("row 5, ms", cpu(&Figures::searchTop), 8);
    table.limitMs("row count - 5, ms", cpu(&Figures::searchBottom), 8);
    table.heading("cost per entry, microseconds");
    table.perEntry("read", cpu(&Figures::read));
    table.perEntry("save", column(all, [](const Figures &f) { return f.save.save.cpuMs; }));
    table.perEntry("sort by name", cpu(&Figures::sortName));
    table.perEntry("filter \"a\"", cpu(&Figures::filterA));
    table.perEntry("search near the bottom", cpu(&Figures::searchBottom));
    table.print("carnetix_bench: the phone book without a window", commandLine(argc, argv));
    return 0;
}
