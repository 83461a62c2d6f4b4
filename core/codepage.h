#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

namespace carnetix {

// The 8-bit code page of every text the program stores. Decoding and encoding
// give each of the 256 bytes back unchanged.
inline constexpr char CodePageName[] = "windows-1250";

QString decodeText(std::string_view bytes);
// Characters the code page lacks become '?'.
std::string encodeText(const QString &text);

// Lower-case byte of a code-page byte, for every letter the code page has.
unsigned char foldByte(unsigned char byte);
// The same for all 256 bytes at once, for loops over many names.
const std::array<unsigned char, 256> &foldTable();

} // namespace carnetix
