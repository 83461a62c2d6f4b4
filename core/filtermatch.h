#pragma once

#include "core/fields.h"

#include <array>
#include <string>
#include <string_view>

namespace carnetix {

// What the filter pane looks for in an entry: the text in the name (folding
// only A..Z), or, in every field, the text or a number.
//
// A number is typed text of digits with blanks and "+-./()" only, three
// digits at least. It is matched by its digits alone: "0722123",
// "0722 123" and "722-123" all find "+40 722 123 456" and "0722 123 456".
// Leading zeros of the typed number are dropped, so a number typed as
// dialled at home finds it stored with its country code. A number typed
// with its country code ("+40 722 123", "0040 722 123") finds it stored
// that way, and also stored as dialled at home when what follows a country
// code of one to three digits, six digits at least, begins that number.
class FilterMatcher {
public:
    FilterMatcher(std::string_view text, bool everyField);

    // The first field, in field order, that matches; -1 when none does.
    int match(const std::array<std::string_view, FieldCount> &fields) const;
    bool isNumber() const { return m_number; }
    bool everyField() const { return m_everyField; }

private:
    bool textIn(std::string_view field) const;
    bool numberIn(std::string_view field) const;

    std::string m_lowered;  // the text, 'A'..'Z' lowered
    bool m_everyField;
    bool m_number = false;
    std::string m_digits;        // the typed number without its leading zeros
    bool m_international = false;  // typed with "+" or "00"
};

} // namespace carnetix
