#pragma once

#include <array>
#include <string>

namespace carnetix {

// Field numbers; also the column numbers of the main list in design order.
enum Field : int {
    FieldName = 0,
    FieldPhone = 1,
    FieldEmail = 2,
    FieldMobile = 3,
    FieldAddress = 4,
    FieldNote = 5,
};
inline constexpr int FieldCount = 6;

// One entry of the phone book. Texts are bytes in the program's code page,
// kept exactly as typed or read (no trimming, no validation).
struct TPhoneEntry {
    std::array<std::string, FieldCount> fields;

    const std::string &name() const { return fields[FieldName]; }
    bool operator==(const TPhoneEntry &) const = default;
};

} // namespace carnetix
