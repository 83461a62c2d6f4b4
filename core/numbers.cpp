#include "core/numbers.h"

#include "core/errors.h"

#include <charconv>

namespace carnetix {

std::optional<std::int32_t> parseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return std::nullopt;

    std::size_t hexStart = 0;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X')
        hexStart = i + 1;
    else if (text[i] == '0' && i + 1 < text.size() && text[i + 1] == 'x')
        hexStart = i + 2;

    if (hexStart != 0) {
        // Up to 32 bits, taken as the bit pattern: $FFFFFFFF is -1.
        if (hexStart == text.size())
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t j = hexStart; j < text.size(); ++j) {
            const int d = hexDigit(text[j]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + std::uint64_t(d);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    const std::int64_t signedValue = negative ? -std::int64_t(value) : std::int64_t(value);
    return static_cast<std::int32_t>(signedValue);
}

std::int32_t toInteger(std::string_view text)
{
    const std::optional<std::int32_t> value = parseInteger(text);
    if (!value)
        throw ConvertError(text);
    return *value;
}

std::string integerText(std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace carnetix
