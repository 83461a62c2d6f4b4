/*
 * Builds the update file's URL and interprets its version and file name lines, without any network
 * access of its own.
 */
#include "net/updatefile.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/numbers.h"

#include <algorithm>

namespace carnetix {

QString defaultUpdateHost()
{
    return QStringLiteral(CARNETIX_UPDATE_HOST);
}

QString updateUrl(const QString &host)
{
    return QStringLiteral("http://") + host + QStringLiteral("/update.txt");
}

QString versionText(std::string_view line1)
{
    if (line1.empty())
        return {};
    // Two characters are shown at most: "12" gives "1.2", "7" gives "7." and "123" gives "1.2"
    // again.
    QString shown = decodeText(line1.substr(0, 1)) + QLatin1Char('.');
    if (line1.size() > 1)
        shown += decodeText(line1.substr(1, 1));
    return shown;
}

bool isNewerVersion(std::string_view line1)
{
    // Plain decimal only; the phone book's wider number forms do not apply.
    const std::string_view digits = line1.starts_with('-') ? line1.substr(1) : line1;
    const bool decimal = !digits.empty()
                         && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal)
        throw ConvertError(line1);
    // The comparison is strict: "13" is newer than 12, while "12" and "-5" are not.
    return toInteger(line1) > OwnVersion;
}

QString offeredFileName(std::string_view line3)
{
    // Either separator ends the folder part, so "a/b\c.exe" gives "c.exe", and a line ending in a
    // separator leaves an empty name.
    const std::size_t cut = line3.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? line3 : line3.substr(cut + 1);
    if (name == "." || name == "..")
        return {};
    return decodeText(name);
}

} // namespace carnetix
