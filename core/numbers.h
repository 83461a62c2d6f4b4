#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace carnetix {

// The integer rules of the program's files: blanks before the number are
// skipped; decimal with an optional sign, or hexadecimal without a sign after
// "$", "x", "X" or "0x"; nothing may follow the digits; 32-bit range.
std::optional<std::int32_t> parseInteger(std::string_view text);

// As parseInteger, but throws ConvertError naming the text.
std::int32_t toInteger(std::string_view text);

// Decimal, '-' when negative, no leading zeros, no blanks.
std::string integerText(std::int32_t value);

// The value of a hexadecimal digit of either case; -1 for any other character.
int hexDigit(char c);

} // namespace carnetix
