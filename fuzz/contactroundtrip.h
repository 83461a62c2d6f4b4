#pragma once
// What both contact fuzzers hold of a read: no line break inside a field,
// and what was read comes back unchanged through the writer and the reader.
#include "core/phonelist.h"
#include "io/contactread.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carnetix {

// The reader is called with the text alone (no progress).
template <class Write, class Reread>
void checkContactRoundTrip(ContactRead read, Write write, Reread reread)
{
    if (read.transliterated.size() != read.entries.size())
        std::abort();
    for (const TPhoneEntry &e : read.entries)
        for (const std::string &f : e.fields)
            if (f.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
                std::abort();
    PhoneList list;
    const std::vector<TPhoneEntry> first = read.entries;
    list.appendEntries(std::move(read.entries));
    const ContactRead again = reread(std::string_view(write(list)));
    if (again.entries != first || again.cut || again.emptySkipped != 0)
        std::abort();
}

} // namespace carnetix
