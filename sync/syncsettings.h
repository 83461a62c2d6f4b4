#pragma once

#include <QString>

namespace carnetix {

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

    bool configured() const { return !addressBook.isEmpty(); }
    // Where the password is kept in the keyring.
    QString passwordKey() const;
    bool operator==(const SyncSettings &) const = default;
};

// "zorbel.ini" -> "zorbel.syncsettings.json" in the same folder.
QString syncSettingsPath(const QString &bookPath);

// A missing or unreadable file: sync is not configured.
SyncSettings loadSyncSettings(const QString &path);
// Atomic. Throws FileCreateError.
void saveSyncSettings(const QString &path, const SyncSettings &settings);

} // namespace carnetix
