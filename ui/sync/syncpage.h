#pragma once

#include "lang/texttable.h"
#include "sync/syncsettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace carnetix {

class DavClient;
class Discovery;

// The settings dialog's page for sync: the server, the account, the address
// book picked from those the server lists, automatic sync, and trusting a
// certificate the server showed that does not verify.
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

    // Lists the account's address books by name.
    void findAddressBooks();
    bool isFinding() const;

    QLineEdit *server() const { return m_server; }
    QLineEdit *user() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *findButton() const { return m_find; }
    QComboBox *addressBooks() const { return m_books; }
    QCheckBox *automatic() const { return m_automatic; }
    QPushButton *trustButton() const { return m_trust; }
    QLabel *note() const { return m_note; }

signals:
    void findFinished();

private:
    void found();
    void trustCertificate();

    QLabel *m_serverLabel, *m_userLabel, *m_passwordLabel, *m_bookLabel;
    QLineEdit *m_server, *m_user, *m_password;
    QPushButton *m_find;
    QComboBox *m_books;
    QCheckBox *m_automatic;
    QPushButton *m_trust;
    QLabel *m_note;
    DavClient *m_client;
    Discovery *m_discovery;
    TextTable m_texts;
    SyncSettings m_loaded;      // what the page was given, for what it does not show
    QString m_trusted;          // the certificate trusted, as loaded or accepted here
    QString m_refused;          // the certificate last refused, with its reasons
    QString m_refusedReasons;
    bool m_allowPlainHttp = false;
};

} // namespace carnetix
