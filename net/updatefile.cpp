#include "net/updatefile.h"

#include "core/codepage.h"
#include "core/numbers.h"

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
    QString shown = decodeText(line1.substr(0, 1)) + QLatin1Char('.');
    if (line1.size() > 1)
        shown += decodeText(line1.substr(1, 1));
    return shown;
}

bool isNewerVersion(std::string_view line1)
{
    return toInteger(line1) > OwnVersion;
}

QString offeredFileName(std::string_view line3)
{
    const std::size_t cut = line3.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? line3 : line3.substr(cut + 1);
    if (name == "." || name == "..")
        return {};
    return decodeText(name);
}

} // namespace carnetix
