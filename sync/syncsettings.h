#pragma once

#include <QDateTime>
#include <QString>

namespace carnetix {

// The longest interval between syncs the page offers: a day.
inline constexpr int MaxSyncMinutes = 24 * 60;

// Which account and address book the book syncs with. Kept beside the book
// in a file of its own; never the password.
struct SyncSettings {
    QString server;       // as the user typed it: a host or a URL
    QString user;
    QString addressBook;  // the chosen collection's URL; empty: sync is off
    QString addressBookName;
    QString trustedCertificate;  // SHA-256 fingerprint the user accepted
    bool allowPlainHttp = false;  // the user accepted plain http elsewhere
    bool automatic = false;       // at start, after each save, on the autosave tick
    bool atClose = false;         // once more, briefly, when the program closes
    int everyMinutes = 0;         // 0: no sync at intervals
    // The last sync: when it ended and the status it ended with.
    QDateTime lastSync;
    QString lastStatus;

    bool configured() const { return !addressBook.isEmpty(); }
    // Where the password is kept in the keyring.
    QString passwordKey() const;
    bool operator==(const SyncSettings &) const = default;
};

// "zorbel.ini" -> "zorbel.syncsettings.json" in the same folder.
QString syncSettingsPath(const QString &bookPath);

// A missing or unreadable file: sync is not configured. A file written
// before a key existed gives that key's default.
SyncSettings loadSyncSettings(const QString &path);
// Atomic. Throws FileCreateError.
void saveSyncSettings(const QString &path, const SyncSettings &settings, const QString &bookPath = {});

} // namespace carnetix
