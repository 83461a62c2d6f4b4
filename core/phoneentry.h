#pragma once

#include "core/fields.h"

#include <array>
#include <string>

namespace carnetix {

// One entry of the phone book. Texts are bytes in the program's code page,
// kept exactly as typed or read (no trimming, no validation).
struct TPhoneEntry {
    std::array<std::string, FieldCount> fields;

    const std::string &name() const { return fields[FieldName]; }
    bool operator==(const TPhoneEntry &) const = default;
};

} // namespace carnetix
