#pragma once

#include <QString>
#include <string_view>

namespace carnetix {

// The program's own version, as update.txt writes versions (12 is 1.2).
inline constexpr int OwnVersion = 12;

// The update server's host (and optional ":port") chosen at build time.
QString defaultUpdateHost();
// The update file's URL on a host.
QString updateUrl(const QString &host);

// Line 1 as shown: its first character, ".", its second character; nothing
// after the point for a single character, nothing at all for an empty line.
QString versionText(std::string_view line1);

// Whether the published version is newer than ours. Throws ConvertError when
// line 1 is not a decimal integer (digits, an optional '-', nothing else).
bool isNewerVersion(std::string_view line1);

// The file name offered for saving: the last path component of line 3 only,
// so the update file cannot steer the save into another folder. "." and ".."
// give nothing.
QString offeredFileName(std::string_view line3);

} // namespace carnetix
