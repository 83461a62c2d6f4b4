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

inline void checkContactRoundTrip(ContactRead read, std::string (*write)(const PhoneList &),
                                  ContactRead (*reread)(std::string_view))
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
    const ContactRead again = reread(write(list));
    if (again.entries != first || again.cut || again.emptySkipped != 0)
        std::abort();
}

} // namespace carnetix
