#pragma once

#include "lang/texttable.h"

#include <QString>

namespace carnetix {

// The toolkit's own texts (the standard buttons of message boxes, the edit
// boxes' context menus, the file dialogs) follow the language applied: Qt's
// translation for the table's locale where Qt ships one, and over it the
// table's own texts for the commonest of them, so a language Qt has no
// translation for (Romanian) still says "Da" and "Nu".
void setToolkitLanguage(const TextTable &texts);

// The locale the toolkit was given last; empty before the first call.
QString toolkitLocale();

// A locale as a file name may carry it: "ro", "pt_BR"; anything else
// (a path, an empty line) is no locale.
bool isLocaleName(const QString &locale);

} // namespace carnetix
