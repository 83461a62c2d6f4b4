#include "benchdata.h"

#include <QtGlobal>
#include <chrono>
#include <ctime>
#include <random>
#include <string>

namespace carnetix::bench {

using Clock = std::chrono::steady_clock;

namespace {

// On a busy machine wall time mostly measures the others; with
// CARNETIX_BENCH_CPU=1 set, the process's CPU time is timed instead.
bool timingCpu()
{
    static const bool cpu = qEnvironmentVariableIntValue("CARNETIX_BENCH_CPU") != 0;
    return cpu;
}

double cpuMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

double millisecondsOf(const std::function<void()> &work)
{
    if (timingCpu()) {
        const double start = cpuMilliseconds();
        work();
        return cpuMilliseconds() - start;
    }
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double averageMilliseconds(const std::function<void()> &work)
{
    int runs = 0;
    double total = 0;
    while (runs < 5 || (total < 200 && runs < 1000)) {
        total += millisecondsOf(work);
        ++runs;
    }
    return total / runs;
}

std::vector<TPhoneEntry> makeEntries(int count)
{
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
        e.fields[FieldMobile] = k % 3 ? "07" + std::to_string(20000000 + random() % 79999999) : "";
        e.fields[FieldAddress] = k % 2 ? "Str. Lunga " + std::to_string(random() % 200) + ", Bucure\xBA" "ti" : "";
        e.fields[FieldNote] = k % 5 ? "" : "  coleg de birou ";
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace carnetix::bench
