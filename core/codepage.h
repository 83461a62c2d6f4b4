#pragma once

#include <QString>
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

} // namespace carnetix
