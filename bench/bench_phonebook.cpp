// Times the phone book operations that grow with the number of entries.
// Usage: carnetix_bench [entries ...]   (default 10000 100000 1000000)
// With CARNETIX_BENCH_CPU=1 the figures are CPU time, steadier on a busy machine.

#include "core/filterlist.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "benchdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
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
    void reportFault(const Fault &) override {}
    void appendEntries(EntryStore &&entries) override
    {
        m_list.appendStore(std::move(entries));
    }

private:
    PhoneList &m_list;
};

struct Figures {
    std::map<std::string, double> ms;
    double fileMegabytes = 0;
    int filterOne = 0;
    int filterLong = 0;
};

Figures run(int count, const QString &folder)
{
    Figures f;
    const std::vector<TPhoneEntry> entries = makeEntries(count);
    const PhoneBookFile file(folder);
    PhoneBookState state;
    state.width = 800;
    state.height = 600;

    PhoneList list;
    std::vector<TPhoneEntry> batch = entries;
    f.ms["fill the model (empty list)"] = millisecondsOf([&] { list.appendEntries(std::move(batch)); });
    {
        PhoneList another;
        another.appendEntries(std::vector(entries.begin(), entries.begin() + 1));
        batch = entries;
        f.ms["append to a non-empty list"] = millisecondsOf([&] { another.appendEntries(std::move(batch)); });
    }
    file.save(state, list);  // the next save then makes a backup, as usual
    f.ms["save (with backup)"] = millisecondsOf([&] { file.save(state, list); });
    f.fileMegabytes = double(QFileInfo(file.dataPath()).size()) / (1024.0 * 1024.0);

    PhoneList loaded;
    ListTarget target(loaded);
    f.ms["read (load + parse + fill)"] = millisecondsOf([&] { file.load(target); });
    if (loaded.count() != count)
        std::fprintf(stderr, "read %d entries of %d\n", loaded.count(), count);

    const std::string nearTop(loaded.field(5, FieldName));
    const std::string nearBottom(loaded.field(count - 5, FieldName));
    int found = 0;
    f.ms["findPrefix near the top"] = averageMilliseconds([&] { found = loaded.findPrefix(nearTop); });
    f.ms["findPrefix near the bottom"] = averageMilliseconds([&] { found = loaded.findPrefix(nearBottom); });
    if (found > count - 5)
        std::fprintf(stderr, "findPrefix missed\n");
    f.ms["findExact, no match"] = averageMilliseconds([&] { found = loaded.findExact("Nobody"); });

    f.ms["insert a row in the middle"] = millisecondsOf([&] { loaded.insertEmptyRow(count / 2); });
    f.ms["remove a row in the middle"] = millisecondsOf([&] { loaded.removeEntry(count / 2); });

    loaded.selectRow(count / 2);
    f.ms["sort by name"] = millisecondsOf([&] { loaded.sortByField(FieldName); });
    loaded.setAutoSort(true);
    f.ms["setName, auto sort on"] = millisecondsOf([&] { loaded.setName(count / 3, "Mihail"); });

    // A busy machine makes single timings jump: the best of a few runs.
    const auto best = [](int runs, const std::function<void()> &work) {
        double least = 1e300;
        for (int i = 0; i < runs; ++i)
            least = std::min(least, millisecondsOf(work));
        return least;
    };
    double byPhone = 1e300;
    double byName = 1e300;
    for (int i = 0; i < 3; ++i) {
        byPhone = std::min(byPhone, millisecondsOf([&] { loaded.sortByField(FieldPhone); }));
        byName = std::min(byName, millisecondsOf([&] { loaded.sortByField(FieldName); }));
    }
    f.ms["sort by phone, best of 3"] = byPhone;
    f.ms["sort by name, best of 3"] = byName;

    // Names out of order, as in a phone book sorted by another column.
    loaded.sortByField(FieldPhone);
    FilterList filter;
    f.ms["filter rebuild \"a\""] = millisecondsOf([&] { filter.rebuild(loaded, "a"); });
    f.filterOne = filter.rowCount();
    f.ms["filter rebuild \"escu ion\""] = millisecondsOf([&] { filter.rebuild(loaded, "escu ion"); });
    f.filterLong = filter.rowCount();
    f.ms["filter rebuild \"a\", best of 3"] = best(3, [&] { filter.rebuild(loaded, "a"); });
    f.ms["filter rebuild \"an\", best of 3"] = best(3, [&] { filter.rebuild(loaded, "an"); });
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10000, 100000, 1000000};

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::vector<Figures> all;
    for (int count : counts)
        all.push_back(run(count, dir.path()));

    std::printf("%-30s", "milliseconds");
    for (int count : counts)
        std::printf("%14d", count);
    std::printf("\n");
    for (const auto &[name, _] : all.front().ms) {
        std::printf("%-30s", name.c_str());
        for (const Figures &f : all)
            std::printf("%14.3f", f.ms.at(name));
        std::printf("\n");
    }
    std::printf("%-30s", "file size (MiB)");
    for (const Figures &f : all)
        std::printf("%14.1f", f.fileMegabytes);
    std::printf("\n%-30s", "filter rows \"a\" / \"escu ion\"");
    for (const Figures &f : all)
        std::printf("%7d/%6d", f.filterOne, f.filterLong);
    std::printf("\n");
    return 0;
}
