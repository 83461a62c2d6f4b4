// The vCard reader: any bytes give entries that hold no line break, and
// what was read comes back unchanged through the writer (4.0 and 3.0) and
// the reader.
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
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const auto reread = [](std::string_view text) { return readVCards(text); };
    checkContactRoundTrip(
        readVCards(bytes), [](const PhoneList &list) { return vcardText(list, VCardVersion::V40); }, reread);
    checkContactRoundTrip(
        readVCards(bytes), [](const PhoneList &list) { return vcardText(list, VCardVersion::V30); }, reread);
    return 0;
}
