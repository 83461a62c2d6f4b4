#pragma once

#include "lang/texttable.h"
#include "sync/davclient.h"
#include "sync/syncsettings.h"

#include <QUrl>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace carnetix {

class Discovery;

// The settings dialog's page for sync: the server (with an example), the
// account and where its password is kept, the address book picked from
// those the server lists, a sync now, when syncs run, the last sync, and
// trusting a certificate the server showed that does not verify.
//
// The address books listed belong to the server and user they were found
// with: while the boxes name another, no book is chosen, so a search that
// fails or is declined leaves the new server with no book, never the new
// server with the old one's book.
class SyncPage : public QWidget {
    Q_OBJECT

public:
    explicit SyncPage(QWidget *parent = nullptr);
    ~SyncPage() override;

    void setTexts(const TextTable &texts);
    void load(const SyncSettings &settings);
    // What the controls say now.
    SyncSettings settings() const;
    // Typed on the page; empty when the user typed none.
    QString password() const;
    // Where the password is kept: the keyring, or memory for this run.
    void setKeyring(bool present);
    // The last sync's end, shown and kept with the settings.
    void setLastSync(const QDateTime &when, const QString &status);
    // A sync runs: its button waits.
    void setSyncRunning(bool running);

    // Lists the account's address books by name.
    void findAddressBooks();
    bool isFinding() const;

    QLineEdit *server() const { return m_server; }
    QLabel *example() const { return m_example; }
    QLineEdit *user() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLabel *keyring() const { return m_keyring; }
    QPushButton *findButton() const { return m_find; }
    QComboBox *addressBooks() const { return m_books; }
    QPushButton *syncButton() const { return m_syncNow; }
    QCheckBox *automatic() const { return m_automatic; }
    QSpinBox *every() const { return m_every; }
    QCheckBox *atClose() const { return m_atClose; }
    QLabel *lastSync() const { return m_last; }
    QPushButton *trustButton() const { return m_trust; }
    QLabel *note() const { return m_note; }

signals:
    void findFinished();
    // "Sincronizeaza acum": a sync with what the page says.
    void syncWanted();
    void shown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void found();
    void trustCertificate();
    void showLastSync();
    // The books listed were found with what the boxes say now.
    bool booksMatchBoxes() const;
    // The certificate trusted is for the server the boxes name.
    QString trustedHere() const;

    QLabel *m_serverLabel, *m_userLabel, *m_passwordLabel, *m_bookLabel, *m_everyLabel;
    QLineEdit *m_server;
    QLabel *m_example;
    QLineEdit *m_user, *m_password;
    QLabel *m_keyring;
    QPushButton *m_find;
    QComboBox *m_books;
    QPushButton *m_syncNow;
    QCheckBox *m_automatic;
    QSpinBox *m_every;
    QCheckBox *m_atClose;
    QLabel *m_last;
    QPushButton *m_trust;
    QLabel *m_note;
    DavClient *m_client;
    Discovery *m_discovery;
    TextTable m_texts;
    SyncSettings m_loaded;      // what the page was given, for what it does not show
    QString m_booksServer, m_booksUser;  // what the listed books were found with
    QString m_searchServer, m_searchUser;  // what the running search was started with
    QString m_trusted;          // the certificate trusted, as loaded or accepted here
    QUrl m_trustedFor;          // the server it was trusted for
    DavError m_refused;         // the certificate last refused
    int m_keyringKnown = -1;    // -1 not known yet, else 0 or 1
    bool m_allowPlainHttp = false;
};

} // namespace carnetix
