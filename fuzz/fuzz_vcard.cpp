// The vCard reader: any bytes give entries that hold no line break, and
// what was read comes back unchanged through the writer and the reader.
#include "core/phonelist.h"
#include "io/vcard.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace carnetix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ContactRead read = readVCards(std::string_view(reinterpret_cast<const char *>(data), size));
    if (read.lossy.size() != read.entries.size())
        std::abort();
    for (const TPhoneEntry &e : read.entries)
        for (const std::string &f : e.fields)
            if (f.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
                std::abort();
    PhoneList list;
    const std::vector<TPhoneEntry> first = read.entries;
    list.appendEntries(std::move(read.entries));
    const ContactRead again = readVCards(vcardText(list));
    if (again.entries != first || again.cut || again.emptySkipped != 0)
        std::abort();
    return 0;
}
