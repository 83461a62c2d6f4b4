// Times importing contact files: 100 000 cards (vCard 4.0 and CSV, as this
// program exports them) read from disk and appended to an empty list and to
// a list of 1 000 000 entries.
// Usage: carnetix_bench_import [cards [entries-in-list]]
// The figures are CPU time.

#include "core/phonelist.h"
#include "io/contactfile.h"
#include "io/csv.h"
#include "io/vcard.h"
#include "benchdata.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace carnetix;
using namespace carnetix::bench;

namespace {

void importInto(const char *what, const QString &path, int listSize, const std::vector<TPhoneEntry> &base)
{
    PhoneList list;
    if (listSize > 0)
        list.appendEntries(std::vector<TPhoneEntry>(base.begin(), base.begin() + listSize));
    ImportSummary summary;
    const double ms = timeOnce([&] {
        summary = appendImported(list, readContacts(readContactFile(path)));
    }).cpuMs;
    std::printf("%-6s into a list of %8d: %8.1f ms  (added %lld, identical %lld)\n", what, listSize, ms,
                static_cast<long long>(summary.added), static_cast<long long>(summary.identical));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int big = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::vector<TPhoneEntry> base = makeEntries(std::max(cards, big) + cards);

    // The cards are entries the big list does not hold, so all are added.
    PhoneList source;
    source.appendEntries(std::vector<TPhoneEntry>(base.end() - cards, base.end()));
    QTemporaryDir dir;
    const QString vcf = dir.filePath(QStringLiteral("cards.vcf"));
    const QString csv = dir.filePath(QStringLiteral("cards.csv"));
    exportContacts(vcf, source, ContactFormat::VCard);
    exportContacts(csv, source, ContactFormat::Csv);
    std::printf("%d cards: vCard %.1f MiB, CSV %.1f MiB\n", cards, QFile(vcf).size() / 1048576.0,
                QFile(csv).size() / 1048576.0);

    for (int listSize : {0, big}) {
        importInto("vCard", vcf, listSize, base);
        importInto("CSV", csv, listSize, base);
    }
    // The same file twice: the second time every card is identical to an entry.
    PhoneList list;
    appendImported(list, readContacts(readContactFile(vcf)));
    const double again = timeOnce([&] { appendImported(list, readContacts(readContactFile(vcf))); }).cpuMs;
    std::printf("vCard again, every card identical: %8.1f ms\n", again);
    return 0;
}
