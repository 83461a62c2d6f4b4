// The CSV reader: any bytes give entries or a refusal, entries hold no line
// break, and what was read comes back unchanged through the writer.
#include "contactroundtrip.h"
#include "io/csv.h"

#include <QCoreApplication>
#include <cstdint>
#include <utility>

using namespace carnetix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ContactRead read;
    try {
        read = readCsv(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const ImportError &) {
        return 0;  // no header it knows
    }
    checkContactRoundTrip(
        std::move(read), [](const PhoneList &list) { return csvText(list); },
        [](std::string_view text) { return readCsv(text); });
    return 0;
}
