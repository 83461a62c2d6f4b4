#pragma once

#include <QString>

namespace carnetix {

// Whether path names one of the program's own files: the phone book, its
// backup, lock, set-aside copies and sync files (beside the book's name and
// beside the file it links to), the executable, or anything in the language
// folder. Nothing the user saves (a download, an export) may replace one.
bool isProgramFile(const QString &programFolder, const QString &bookPath, const QString &path);

// The real path of a file that may not exist yet: links followed (also a
// link to a file not made yet), and its folder's links.
QString realFilePath(const QString &path);

} // namespace carnetix
