#pragma once

#include "io/contactread.h"

#include <QString>
#include <optional>

class QWidget;

namespace carnetix {

// Reads a contact file on a worker thread, so that the window keeps
// painting; when that takes longer than half a second, a progress dialog
// with Cancel shows over the window. Returns nothing when the user cancelled
// or the window was closed meanwhile (a close or the end of the session):
// the list is then left as it was. A file that cannot be read throws as
// readContactFile() and readContacts() do.
// label and title are the dialog's texts; labels the words of the notes.
std::optional<ContactRead> readContactsShowingProgress(const QString &path, QWidget *window, const QString &label,
                                                       const QString &title, const NoteLabels &labels);

// How long an import runs before its progress dialog shows (half a second);
// tests that press Cancel set 0.
void setImportProgressDelay(int ms);

} // namespace carnetix
