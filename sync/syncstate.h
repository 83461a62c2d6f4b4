#pragma once

#include "core/phoneentry.h"

#include <QString>
#include <vector>

namespace carnetix {

// What sync remembers of one card between two syncs.
struct SyncRecord {
    QString href;  // the card's path on the server
    QString etag;  // empty: unknown, fetched again next time
    QString uid;
    TPhoneEntry synced;  // the six fields both sides had after the last sync

    bool operator==(const SyncRecord &) const = default;
};

// Kept beside the book in a file of its own; the book's format never
// changes for sync. Holds no password.
struct SyncState {
    QString addressBook;  // the collection's URL the records belong to
    QString syncToken;    // empty: list every card next time
    std::vector<SyncRecord> records;

    bool operator==(const SyncState &) const = default;
};

// "zorbel.ini" -> "zorbel.sync" in the same folder.
QString syncStatePath(const QString &bookPath);

// A missing file is an empty state. A file that cannot be read as one is
// an empty state too, with *damaged set: the next sync matches entries and
// cards by their content, so nothing is duplicated or dropped.
SyncState loadSyncState(const QString &path, bool *damaged = nullptr);

// Atomic: the old file stays whole until the new one is complete; with the
// book's rights when bookPath is given. Throws FileCreateError.
void saveSyncState(const QString &path, const SyncState &state, const QString &bookPath = {});

} // namespace carnetix
