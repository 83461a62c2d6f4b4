// The LDIF reader: any bytes give entries, entries hold no line break, and
// what was read comes back unchanged through the writer.
#include "contactroundtrip.h"
#include "io/ldif.h"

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
    ContactRead read = readLdif(std::string_view(reinterpret_cast<const char *>(data), size));
    checkContactRoundTrip(
        std::move(read), [](const PhoneList &list) { return ldifText(list); },
        [](std::string_view text) { return readLdif(text); });
    return 0;
}
