#pragma once

#include <QString>

namespace carnetix {

// Whether path names one of the program's own files in its folder: the phone
// book, its backup and set-aside copies, the executable, or anything in the
// language folder. A download must never replace one of them.
bool isProgramFile(const QString &programFolder, const QString &path);

} // namespace carnetix
