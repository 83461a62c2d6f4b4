#include "core/filtermatch.h"

#include <algorithm>
#include <cstring>

namespace carnetix {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSeparator(char c)
{
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')' || c == '+';
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Digits of a number written with separators between them; enough for any
// telephone number, longer runs are cut.
struct NumberRun {
    std::array<char, 64> digits;
    std::size_t size = 0;
    std::string_view view() const { return {digits.data(), size}; }
    std::string_view national() const
    {
        std::size_t zeros = 0;
        while (zeros < size && digits[zeros] == '0')
            ++zeros;
        return {digits.data() + zeros, size - zeros};
    }
};

} // namespace

FilterMatcher::FilterMatcher(std::string_view text, bool everyField) : m_everyField(everyField)
{
    m_lowered.reserve(text.size());
    for (char c : text)
        m_lowered += lowerAscii(c);
    if (!everyField)
        return;
    std::string digits;
    bool onlyNumber = true;
    for (char c : text) {
        if (isDigit(c))
            digits += c;
        else if (!isSeparator(c))
            onlyNumber = false;
    }
    if (!onlyNumber || digits.size() < 3)
        return;
    m_number = true;
    std::size_t start = text.find_first_not_of(' ');
    m_international = start != std::string_view::npos
                      && (text[start] == '+' || text.substr(start, 2) == "00");
    const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
    m_digits = digits.substr(zeros);
}

int FilterMatcher::match(const std::array<std::string_view, FieldCount> &fields) const
{
    if (!m_everyField)
        return textIn(fields[FieldName]) ? FieldName : -1;
    for (int f = 0; f < FieldCount; ++f)
        if (m_number ? numberIn(fields[std::size_t(f)]) : textIn(fields[std::size_t(f)]))
            return f;
    return -1;
}

bool FilterMatcher::textIn(std::string_view field) const
{
    const std::string &text = m_lowered;
    if (text.empty())
        return true;
    if (field.size() < text.size())
        return false;
    const char first = text[0];
    const char upperFirst = first >= 'a' && first <= 'z' ? char(first - ('a' - 'A')) : first;
    const std::size_t last = field.size() - text.size();
    for (std::size_t p = 0; p <= last; ++p) {
        if (field[p] != first && field[p] != upperFirst)
            continue;
        std::size_t i = 1;
        while (i < text.size() && lowerAscii(field[p + i]) == text[i])
            ++i;
        if (i == text.size())
            return true;
    }
    return false;
}

bool FilterMatcher::numberIn(std::string_view field) const
{
    if (m_digits.empty())
        return false;  // only zeros typed
    std::size_t p = 0;
    while (p < field.size()) {
        if (!isDigit(field[p])) {
            ++p;
            continue;
        }
        // One number: digits with separators between them.
        NumberRun run;
        while (p < field.size() && (isDigit(field[p]) || isSeparator(field[p]))) {
            if (isDigit(field[p]) && run.size < run.digits.size())
                run.digits[run.size++] = field[p];
            ++p;
        }
        if (run.view().find(m_digits) != std::string_view::npos)
            return true;
        if (m_international) {
            // Stored as dialled at home: what follows the country code begins it.
            const std::string_view national = run.national();
            for (std::size_t code = 1; code <= 3 && m_digits.size() >= code + 6; ++code)
                if (national.substr(0, m_digits.size() - code) == std::string_view(m_digits).substr(code))
                    return true;
        }
    }
    return false;
}

} // namespace carnetix
