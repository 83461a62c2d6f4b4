// The update file as the update check reads it: the body as text lines, line 1
// the published version, line 3 the name offered for saving the download.
#include "core/errors.h"
#include "core/numbers.h"
#include "core/textlines.h"
#include "net/updatefile.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace carnetix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TextLines info = TextLines::fromBytes(std::string(reinterpret_cast<const char *>(data), size));
    try {
        const std::string line1(info.at(1));
        const QString shown = versionText(line1);
        if (shown.size() > 3 || (line1.empty() != shown.isEmpty()))
            std::abort();
        bool newer = false;
        bool converted = true;
        try {
            newer = isNewerVersion(line1);
        } catch (const ConvertError &) {
            converted = false;
        }
        // Plain decimal only ('-' and digits): the phone book's wider forms
        // ("$FF", blanks, "+") are no version.
        const std::string_view digits = std::string_view(line1).substr(line1.starts_with('-') ? 1 : 0);
        const bool decimal = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        const std::optional<std::int32_t> version = decimal ? parseInteger(line1) : std::nullopt;
        if (converted != version.has_value() || (version && newer != (*version > OwnVersion)))
            std::abort();

        (void)std::string(info.at(2));
        const QString name = offeredFileName(info.at(3));
        // Never a path: no separator, no way up.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name == QLatin1String(".") || name == QLatin1String(".."))
            std::abort();
    } catch (const ListIndexError &) {
        // A short file: the reader reports the missing line.
    }
    return 0;
}
