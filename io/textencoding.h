#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace carnetix {

// True when the bytes are valid UTF-8 (ASCII is).
bool isUtf8(std::string_view bytes);

// The character set of text that is not UTF-8, found by ICU's detector over
// a bounded sample and checked by how the text reads in each candidate: a
// name Qt's decoder knows ("windows-1250", "windows-1251", "Shift_JIS").
// Empty for valid UTF-8, and when the text reads best as mostly UTF-8.
// Lines that are valid UTF-8 on their own can be left out of the sample,
// for text whose values each say their set or are UTF-8 (vCard).
enum class EncodingSample { AllLines, LinesNotUtf8 };
QString detectEncoding(std::string_view bytes, EncodingSample lines = EncodingSample::AllLines);

// The bytes as UTF-8, decoded piece by piece from the named character set.
// The text as UTF-8, half surrogate pairs left out: they are no
// character, and UTF-8 would make each a '?'. (A decoder keeps a pair cut
// between two pieces of its input whole.)
std::string wholeUtf8(const QString &text);

std::string convertToUtf8(std::string_view bytes, const QString &charset);

} // namespace carnetix
