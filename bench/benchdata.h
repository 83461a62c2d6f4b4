#pragma once
// Generated phone books, clocks, the reference operations and the print-out
// shared by the benchmarks.

#include "core/phoneentry.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace carnetix::bench {

// Process CPU time is the main figure: on a busy machine wall time mostly
// measures the others. Wall time still counts where the disk makes us wait.
// Minor page faults come along: on some virtual machines the first touch of
// fresh memory costs more than the work done in it.
struct Timing {
    double cpuMs = 0;
    double wallMs = 0;
    double faults = 0;
};

class Stopwatch {
public:
    Stopwatch();
    Timing elapsed() const;

private:
    double m_cpu;
    double m_wall;
    long m_faults;
};

Timing timeOnce(const std::function<void()> &work);
double median(std::vector<double> values);
Timing median(const std::vector<Timing> &runs);
// Median of a few runs; prepare, untimed, goes before each run.
Timing medianOf(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {});
// CPU microseconds for the first touch of one fresh 4 KiB page here.
double microsecondsPerFreshPage();
// Runs of an operation whose time grows with the book: fewer for big ones.
int runsFor(int count);
inline constexpr int KeystrokeRuns = 5;

// Realistic, repeatable entries: Romanian names with code-page letters.
std::vector<TPhoneEntry> makeEntries(int count);

// The references, on the same bytes as the program.
// Reads the whole file into memory and counts '\n' with memchr.
std::size_t countLines(const QString &path);
// Copies the file beside itself, as cp does, and fsyncs the copy.
// The copy is left for the caller to remove.
void copyAndSync(const QString &from, const QString &to);
Timing lineCountReference(const QString &path, int runs);
// The save and the copy reference take turns, so both meet the same disk.
struct SaveFigures {
    Timing save;
    Timing copy;
};
// change, when given, runs untimed before each save: a save of an unchanged
// book writes nothing.
SaveFigures saveAgainstCopy(const QString &path, int runs, const std::function<void()> &save,
                            const std::function<void()> &change = {});

// Peak memory (VmHWM) of this process, in KiB.
long peakKilobytes();
// What a child started for its peak prints last.
void printPeak();
// Runs this program again with the arguments and reads the peak it prints;
// -1 when the child failed.
long childPeakKilobytes(const QStringList &arguments);

// An edit of the list (add, edit, remove, drop, their undo): at most 4 ms up
// to a million entries, 16 ms at ten million.
double editGoalMs(int count);
// A sort or header click: 150 ms at a million entries, growing with the book.
double sortGoalMs(int count);
inline constexpr char EditGoal[] = "<= 4 ms, 16 @10M";

// Counts from the command line, ascending; the defaults without any. Ends
// the program with a message for a count below 100.
std::vector<int> countsFrom(int argc, char **argv);
std::string commandLine(int argc, char **argv);

// The figures of one run per count, saying on stderr how far it got.
template <typename Run>
auto runEach(const std::vector<int> &counts, Run run)
{
    std::vector<decltype(run(0))> all;
    for (int count : counts) {
        std::fprintf(stderr, "%d entries...\n", count);
        all.push_back(run(count));
    }
    return all;
}

// One figure of each count's run, in the order of the counts.
template <typename Figures, typename Pick>
auto column(const std::vector<Figures> &all, Pick pick)
{
    std::vector<std::decay_t<std::invoke_result_t<Pick, const Figures &>>> values;
    for (const Figures &f : all)
        values.push_back(pick(f));
    return values;
}

// A fixed-width table: one column per count, the goal, and whether the
// figure at the largest count meets it.
class Table {
public:
    explicit Table(std::vector<int> counts);

    void heading(const std::string &text);
    // Information only: a reference, a wall time, a size.
    void info(const std::string &figure, const std::vector<double> &values, int decimals = 1);
    // A time in milliseconds against a limit.
    void limitMs(const std::string &figure, const std::vector<double> &ms, double limit);
    // The same with a limit of its own for each count; meets when all do.
    void limitMs(const std::string &figure, const std::vector<double> &ms,
                 const std::function<double(int)> &limit, const std::string &goal);
    // A figure divided by its reference, against a limit.
    void ratio(const std::string &figure, const std::vector<double> &figures,
               const std::vector<double> &references, double limit);
    // Milliseconds per entry (shown in microseconds); the cost per entry at
    // the largest count over the one before must stay within the limit.
    void perEntry(const std::string &figure, const std::vector<double> &ms, double limit = 1.2);
    // The rows of a save beside its copy reference, CPU and wall time.
    void saveRows(const std::vector<SaveFigures> &saves, bool copyFaults);
    void print(const std::string &title, const std::string &command) const;

private:
    struct Row {
        std::string figure;
        std::vector<std::string> cells;
        std::string goal;
        std::string meets;
        bool heading = false;
    };
    std::vector<int> m_counts;
    std::vector<Row> m_rows;
};

} // namespace carnetix::bench
