#pragma once

#include <string_view>

namespace carnetix {

// Byte order after turning only 'a'..'z' into 'A'..'Z'; a text that begins
// another sorts first. Below, at or above 0.
int CompareText(std::string_view a, std::string_view b);

struct SortWeights;
// The same order as sort keys: one level, 'a'..'z' weighing as 'A'..'Z'.
const SortWeights &compareTextWeights();

} // namespace carnetix
