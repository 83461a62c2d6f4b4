#pragma once

#include <QString>

namespace carnetix {

// Resolves a relative path written the Windows way (".\Help\VantroHelp.exe",
// "Lang") against a folder, one component at a time and without regard to
// letter case, as the files would be found there. Returns the existing path,
// or an empty text when some component is missing. An exact match wins over
// one that differs only in case.
QString resolvePath(const QString &folder, const QString &windowsPath);

} // namespace carnetix
