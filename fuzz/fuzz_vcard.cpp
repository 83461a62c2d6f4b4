// The vCard reader: any bytes give entries that hold no line break, and
// what was read comes back unchanged through the writer and the reader.
#include "contactroundtrip.h"
#include "io/vcard.h"

#include <QCoreApplication>
#include <cstdint>

using namespace carnetix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkContactRoundTrip(readVCards(std::string_view(reinterpret_cast<const char *>(data), size)), vcardText,
                          readVCards);
    return 0;
}
