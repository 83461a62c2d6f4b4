// The integer rules of the program's files.
#include "core/errors.h"
#include "core/numbers.h"

#include <QCoreApplication>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace carnetix;

namespace {

// The decimal form's canonical text when text is blanks, an optional sign and
// digits; empty otherwise. Leading zeros and "+" go, "-0" is "0".
std::string canonicalDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return {};
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return {};
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    std::string digits(text.substr(i));
    if (digits == "0")
        negative = false;
    return negative ? "-" + digits : digits;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> value = parseInteger(text);

    bool thrown = false;
    std::int32_t converted = 0;
    try {
        converted = toInteger(text);
    } catch (const ConvertError &) {
        thrown = true;
    }
    if (thrown == value.has_value() || (value && converted != *value))
        std::abort();

    const std::string canonical = canonicalDecimal(text);
    if (!canonical.empty()) {
        // In range exactly when the value fits 32 bits, compared as digits.
        std::int64_t wide = 0;
        const auto r = std::from_chars(canonical.data(), canonical.data() + canonical.size(), wide);
        const bool fits = r.ec == std::errc() && wide >= INT32_MIN && wide <= INT32_MAX;
        if (fits != value.has_value())
            std::abort();
        // A parsed decimal writes back as its canonical text and reads again.
        if (value && (integerText(*value) != canonical || parseInteger(integerText(*value)) != value))
            std::abort();
    }
    if (value && parseInteger(integerText(*value)) != value)
        std::abort();
    return 0;
}
