/*
 * Measures a piece of work, reduces repeated runs to a median, and sets the figures in a text
 * table beside their goals. A Stopwatch reads CPU time, wall time and minor page faults; the
 * timing helpers wrap a callable with it, and Table formats the results into rows that are written
 * when it is printed. A missing figure travels as NaN and prints as "-". The entry counts are
 * sorted ascending and give the columns, so a verdict taken from the last value speaks for the
 * largest book. Peak memory is taken in a child process, which reports back in a line on its
 * standard output, and the phone books are generated from a fixed seed.
 */
#include "benchdata.h"

#include "core/textlines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carnetix::bench {

namespace {

// CPU time of the whole process, every thread included, so work on two cores can cost more CPU
// than wall time. Time spent in child processes is not in it.
double cpuMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A running total since the process began, which means something only as the difference of two
// readings.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The steady clock does not jump when the system time is set; its epoch is arbitrary, so only
// differences count.
double wallMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Fewer decimals as the figure grows: 4.25 gives "4.250", 250 gives "250.0" and 1500 gives "1500".
// NaN is caught first because it would fail both comparisons and print as text of its own.
std::string formatMs(double ms)
{
    if (std::isnan(ms))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, ms < 10 ? "%.3f" : ms < 1000 ? "%.1f" : "%.0f", ms);
    return text;
}

std::string formatFixed(double value, int decimals, const char *suffix = "")
{
    if (std::isnan(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, value, suffix);
    return text;
}

// %g drops trailing zeros, so a limit of 150.0 with " ms" reads "<= 150 ms" and 1.8 with "x" reads
// "<= 1.8x".
std::string formatLimit(double limit, const char *suffix)
{
    char text[32];
    std::snprintf(text, sizeof text, "<= %g%s", limit, suffix);
    return text;
}

} // namespace

Stopwatch::Stopwatch() : m_cpu(cpuMilliseconds()), m_wall(wallMilliseconds()), m_faults(minorFaults()) {}

// Reads the clocks afresh and leaves the start values alone, so it can be called again for a
// later, longer reading.
Timing Stopwatch::elapsed() const
{
    return {cpuMilliseconds() - m_cpu, wallMilliseconds() - m_wall, double(minorFaults() - m_faults)};
}

Timing timeOnce(const std::function<void()> &work)
{
    const Stopwatch watch;
    work();
    return watch.elapsed();
}

// Takes its own copy, since sorting must not disturb the caller's order. An even number of values
// averages the middle two: 1, 2, 3, 4 give 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Each column gets its own median, so the CPU, wall and fault figures returned may come from
// different runs.
Timing median(const std::vector<Timing> &runs)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    std::vector<double> faults;
    for (const Timing &t : runs) {
        cpu.push_back(t.cpuMs);
        wall.push_back(t.wallMs);
        faults.push_back(t.faults);
    }
    return {median(cpu), median(wall), median(faults)};
}

Timing medianOf(int runs, const std::function<void()> &work, const std::function<void()> &prepare)
{
    std::vector<Timing> all;
    for (int i = 0; i < runs; ++i) {
        // Runs before every round and outside the timing, to put back the state the work starts
        // from.
        if (prepare)
            prepare();
        all.push_back(timeOnce(work));
    }
    return median(all);
}

// Touches 64 MiB of new anonymous memory one byte per 4096 and divides the CPU time by the faults
// actually counted, not by the 16384 steps, so the figure stays per fault if the kernel maps more
// at once.
double microsecondsPerFreshPage()
{
    constexpr std::size_t size = 64u << 20;
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return std::nan("");
    const Timing t = timeOnce([&] {
        // The volatile write keeps the compiler from dropping stores that are never read.
        for (std::size_t at = 0; at < size; at += 4096)
            static_cast<volatile char *>(memory)[at] = 1;
    });
    ::munmap(memory, size);
    return t.faults > 0 ? t.cpuMs * 1000.0 / t.faults : std::nan("");
}

// Large books take long per run, so they get fewer: 999999 entries still run 5 times, 1000000 run
// 3 times and 5000000 once.
int runsFor(int count)
{
    return count >= 5000000 ? 1 : count >= 1000000 ? 3 : 5;
}

// Read into the same kind of block as the program reads the book into, so
// that both pay the same for fresh memory.
std::size_t countLines(const QString &path)
{
    // Counts newline bytes, so a last line without one is not counted. After a hit the search
    // resumes one byte further on; at the end the remaining length is 0 and memchr finds nothing.
    const ByteBuffer bytes = readWholeFile(path);
    std::size_t lines = 0;
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while ((at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at)))) != nullptr) {
        ++lines;
        ++at;
    }
    return lines;
}

void copyAndSync(const QString &from, const QString &to)
{
    // As cp copies: through one 128 KiB buffer.
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw std::runtime_error("cannot read " + from.toStdString());
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ::close(in);
        throw std::runtime_error("cannot create " + to.toStdString());
    }
    // Static, so the same pages serve every copy and their first-touch faults fall in the first
    // one only.
    static char buffer[128 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // write may take fewer bytes than it is given, so the rest is offered again from where it
        // stopped.
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(fd, buffer + done, std::size_t(got - done));
            if (put <= 0)
                break;
            done += put;
        }
    }
    ::fsync(fd);
    ::close(fd);
    ::close(in);
}

// The spare blocks are released before each read, outside the timing, so that one run does not
// profit from the memory of the run before. The count is kept outside the lambda to check that
// something was read; a count of 0 is reported, but the timing is still returned.
Timing lineCountReference(const QString &path, int runs)
{
    std::size_t lines = 0;
    const Timing t = medianOf(runs, [&] { lines = countLines(path); }, releaseSpareBlocks);
    if (lines == 0)
        std::fprintf(stderr, "no lines in %s\n", qPrintable(path));
    return t;
}

SaveFigures saveAgainstCopy(const QString &path, int runs, const std::function<void()> &save,
                            const std::function<void()> &change)
{
    // Makes the book differ from the file before a save, untimed; a program that skips unchanged
    // books would otherwise have nothing to write. Without a change function the save is timed as
    // it stands.
    const auto changed = [&] {
        if (change)
            change();
    };
    const QString copy = path + QStringLiteral(".benchcopy");
    std::vector<Timing> saves;
    std::vector<Timing> copies;
    // One untimed round first: here the first copies sometimes cost several
    // times the later ones, most of it in the kernel's copy into fresh
    // page-cache pages.
    copyAndSync(path, copy);
    QFile::remove(copy);
    changed();
    save();
    // Copy and save take turns, so a slow spell of the disk falls on both sides of the ratio. Each
    // copy reads the file the previous save left, and is removed untimed so that the next one
    // creates its file anew.
    for (int i = 0; i < runs; ++i) {
        copies.push_back(timeOnce([&] { copyAndSync(path, copy); }));
        QFile::remove(copy);
        changed();
        saves.push_back(timeOnce(save));
    }
    return {median(saves), median(copies)};
}

// The high-water mark of resident memory, in KiB. It never falls during normal running, which is
// why a figure for one book alone needs a fresh process. Returns -1 if the line is not found.
long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of "VmHWM:"; atol passes over the blanks and stops before the
        // unit.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The line childPeakKilobytes looks for: the word, one space, the number. Change both together.
void printPeak()
{
    std::printf("VmHWM %ld\n", peakKilobytes());
    std::fflush(stdout);
}

// Starts this same executable with other arguments and waits without a time limit. The child's
// errors go straight to the terminal, while its output is captured and searched line by line, so
// other printed lines do no harm. A failed start, a nonzero exit code or a missing line gives -1.
long childPeakKilobytes(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM "))
            return line.mid(6).toLong();
    }
    return -1;
}

// 150 ms up to a million entries, then in proportion: 2000000 entries get 300 ms.
double sortGoalMs(int count)
{
    return std::max(150.0, 150.0 * count / 1e6);
}

// Exactly 1000000 entries still have the 4 ms goal; only larger books get 16 ms.
double editGoalMs(int count)
{
    return count > 1000000 ? 16.0 : 4.0;
}

std::vector<int> countsFrom(int argc, char **argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        // Anything starting with a dash is an option and is left to the caller, so "--edits 5000"
        // gives the single count 5000.
        if (argv[i][0] != '-')
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {10000, 100000, 1000000};
    // Ascending order matters beyond neatness: the front is the smallest, so one test covers the
    // minimum, and the tables judge the back as the largest.
    std::sort(counts.begin(), counts.end());
    if (counts.front() < 100) {
        std::fprintf(stderr, "at least 100 entries\n");
        std::exit(1);
    }
    return counts;
}

std::string commandLine(int argc, char **argv)
{
    std::string line = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    return line;
}

Table::Table(std::vector<int> counts) : m_counts(std::move(counts)) {}

void Table::heading(const std::string &text)
{
    Row row;
    row.figure = text;
    row.heading = true;
    m_rows.push_back(row);
}

// A row without goal or verdict. Negative decimals choose the precision by size, as for times;
// otherwise the number of decimals is fixed.
void Table::info(const std::string &figure, const std::vector<double> &values, int decimals)
{
    Row row;
    row.figure = figure;
    for (double v : values)
        row.cells.push_back(decimals < 0 ? formatMs(v) : formatFixed(v, decimals));
    m_rows.push_back(row);
}

void Table::limitMs(const std::string &figure, const std::vector<double> &ms, double limit)
{
    Row row;
    row.figure = figure;
    for (double v : ms)
        row.cells.push_back(formatMs(v));
    row.goal = formatLimit(limit, " ms");
    // Only the largest count is judged; if its figure is missing the verdict stays blank.
    if (!ms.empty() && !std::isnan(ms.back()))
        row.meets = ms.back() <= limit ? "yes" : "NO";
    m_rows.push_back(row);
}

// Unlike the fixed limit, this one is tested in every column against the limit for that column's
// count, so one miss at a small count makes the row "NO". The values must follow the order of the
// table's counts.
void Table::limitMs(const std::string &figure, const std::vector<double> &ms,
                    const std::function<double(int)> &limit, const std::string &goal)
{
    Row row;
    row.figure = figure;
    bool meets = true;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        row.cells.push_back(formatMs(ms[i]));
        if (!std::isnan(ms[i]))
            meets = meets && ms[i] <= limit(m_counts[i]);
    }
    row.goal = goal;
    row.meets = meets ? "yes" : "NO";
    m_rows.push_back(row);
}

void Table::ratio(const std::string &figure, const std::vector<double> &figures,
                  const std::vector<double> &references, double limit)
{
    Row row;
    row.figure = figure;
    double last = std::nan("");
    for (std::size_t i = 0; i < figures.size(); ++i) {
        // A reference of zero, below zero or NaN leaves no ratio, and the cell shows "-". After
        // the loop this holds the last column's ratio, the one judged.
        last = references[i] > 0 ? figures[i] / references[i] : std::nan("");
        row.cells.push_back(formatFixed(last, 2, "x"));
    }
    row.goal = formatLimit(limit, "x");
    if (!std::isnan(last))
        row.meets = last <= limit ? "yes" : "NO";
    m_rows.push_back(row);
}

// Shows whether the cost per entry stays flat as the book grows. With 20 ms at 100000 entries and
// 250 ms at 1000000 the cells are 0.200 and 0.250 microseconds, and the growth judged is 1.25x.
// With a single count there is nothing to compare, so no verdict is given.
void Table::perEntry(const std::string &figure, const std::vector<double> &ms, double limit)
{
    Row row;
    row.figure = figure;
    std::vector<double> each;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        each.push_back(ms[i] * 1000.0 / m_counts[i]);
        row.cells.push_back(formatFixed(each.back(), 3));
    }
    row.goal = formatLimit(limit, "x growth");
    if (each.size() >= 2 && each[each.size() - 2] > 0) {
        const double growth = each.back() / each[each.size() - 2];
        row.meets = (growth <= limit ? "yes " : "NO ") + formatFixed(growth, 2, "x");
    }
    m_rows.push_back(row);
}

void Table::print(const std::string &title, const std::string &command) const
{
    constexpr int figureWidth = 46;
    constexpr int countWidth = 11;
    constexpr int goalWidth = 17;
    // The rule spans the label, one column per count, the goal with its two leading blanks, and 18
    // characters for the verdict: 116 for three counts.
    const int width = figureWidth + countWidth * int(m_counts.size()) + goalWidth + 2 + 18;
    const std::string rule(std::size_t(width), '-');

    std::printf("%s\n", title.c_str());
    std::printf("command: %s\n", command.c_str());
    std::printf("CPU time (CLOCK_PROCESS_CPUTIME_ID), median of 5 runs (3 from 1 000 000 entries, 1 from "
                "5 000 000);\nwall time where marked. Per-entry rows: microseconds; growth = largest count "
                "over the one before.\nHere the first touch of a fresh 4 KiB page costs %.1f us of CPU "
                "(\"faults\" rows count them).\n", microsecondsPerFreshPage());
    std::printf("%s\n%-*s", rule.c_str(), figureWidth, "figure \\ entries");
    for (int count : m_counts)
        std::printf("%*d", countWidth, count);
    std::printf("  %-*s%s%d\n%s\n", goalWidth, "goal", "meets at ", m_counts.back(), rule.c_str());
    for (const Row &row : m_rows) {
        if (row.heading) {
            std::printf("%s\n", row.figure.c_str());
            continue;
        }
        // The two blanks of indent come out of the label's width, so the cells line up under the
        // counts in the header.
        std::printf("  %-*s", figureWidth - 2, row.figure.c_str());
        for (const std::string &cell : row.cells)
            std::printf("%*s", countWidth, cell.c_str());
        std::printf("  %-*s%s\n", goalWidth, row.goal.c_str(), row.meets.c_str());
    }
    std::printf("%s\n", rule.c_str());
    std::fflush(stdout);
}

// The seed is fixed and the draws for an entry depend only on its index, so a longer book begins
// with exactly the entries of a shorter one. The window benchmark counts on this when it takes the
// tail of a longer book as cards to import.
std::vector<TPhoneEntry> makeEntries(int count)
{
    // Some literals are split after a hex escape because the escape would otherwise swallow
    // following letters that are hex digits, such as the "e" of "erban".
    static const char *const surnames[] = {
        "Popescu", "Ionescu", "Dumitrescu", "Stan", "Stoica", "Gheorghe", "Rusu", "Munteanu",
        "Matei", "Constantin", "Marin", "\xAA" "erban", "Tudor", "Moldovan", "B\xE3l\xE3" "ceanu",
        "\xAAtefan", "Ni\xFEu", "Dobre", "Barbu", "Nistor", "Florea", "Ene", "Dinu", "Lazar"};
    static const char *const firsts[] = {
        "Ion", "Maria", "Andrei", "Elena", "Mihai", "Ana", "Alexandru", "Ioana", "Gabriel",
        "Cristina", "\xAA" "tefan", "Vlad", "Raluca", "Bogdan", "Simona", "Radu", "Ionu\xFE"};
    std::mt19937 random(20240611);
    std::vector<TPhoneEntry> entries;
    entries.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        const std::string surname = surnames[random() % std::size(surnames)];
        const std::string first = firsts[random() % std::size(firsts)];
        // A number keeps every name apart, so a find stops where it is meant to.
        const std::string name = surname + " " + first + " " + std::to_string(random() % 10000000);
        TPhoneEntry e;
        e.fields[FieldName] = name;
        e.fields[FieldPhone] = "021 " + std::to_string(1000000 + random() % 9000000);
        e.fields[FieldEmail] = first + "." + surname + "@example.ro";
        // Empty fields are mixed in by index: no mobile on every third entry, no address on every
        // second, a note only on every fifth. Entry 0 thus has a note but neither mobile nor
        // address.
        e.fields[FieldMobile] = k % 3 ? "07" + std::to_string(20000000 + random() % 79999999) : "";
        e.fields[FieldAddress] = k % 2 ? "Str. Lunga " + std::to_string(random() % 200) + ", Bucure\xBA" "ti" : "";
        e.fields[FieldNote] = k % 5 ? "" : "  coleg de birou ";
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace carnetix::bench

namespace carnetix::bench {

// CPU rows come first, then the same three in wall time, since waiting for the disk shows only in
// the latter. A save may cost up to 1.5 times the plain copy in either. The copy's page faults are
// shown on request, those of the save in any case.
void Table::saveRows(const std::vector<SaveFigures> &saves, bool copyFaults)
{
    const auto pick = [&](bool wall, bool copy) {
        std::vector<double> values;
        for (const SaveFigures &f : saves) {
            const Timing &t = copy ? f.copy : f.save;
            values.push_back(wall ? t.wallMs : t.cpuMs);
        }
        return values;
    };
    const auto faults = [&](bool copy) {
        std::vector<double> values;
        for (const SaveFigures &f : saves)
            values.push_back((copy ? f.copy : f.save).faults);
        return values;
    };
    info("reference: copy + fsync of the copy, ms", pick(false, true), -1);
    info("save (backup, write, fsync), ms", pick(false, false), -1);
    ratio("save / reference", pick(false, false), pick(false, true), 1.5);
    info("reference: copy + fsync, wall ms", pick(true, true), -1);
    info("save, wall ms", pick(true, false), -1);
    ratio("save / reference, wall", pick(true, false), pick(true, true), 1.5);
    if (copyFaults)
        info("reference: minor page faults", faults(true), 0);
    info("save: minor page faults", faults(false), 0);
}

} // namespace carnetix::bench
