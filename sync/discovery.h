#pragma once

#include "sync/davclient.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <vector>

namespace carnetix {

struct AddressBookInfo {
    QUrl url;
    QString name;  // its displayname, else the last part of its path

    bool operator==(const AddressBookInfo &) const = default;
};

// "dav.example.ro" -> "https://dav.example.ro/"; a URL stays as it is.
QUrl serverUrlOf(const QString &address);

// Finds an account's address books from a host or any URL of the server:
// the URL itself when it is an address book, else its principal or
// /.well-known/carddav, then the principal's addressbook-home-set, whose
// address books are listed. Asynchronous; finished() ends every start().
class Discovery : public QObject {
    Q_OBJECT

public:
    explicit Discovery(DavClient *client, QObject *parent = nullptr);

    void start(const QString &address);
    void cancel();
    bool isRunning() const { return m_running; }

    const std::vector<AddressBookInfo> &addressBooks() const { return m_books; }
    const DavError &error() const { return m_error; }

signals:
    void finished();

private:
    void probeNext();
    void probe(const QUrl &url);
    void probed(const DavReply &reply);
    void list(const QUrl &home);
    void listed(const QUrl &home, const DavReply &reply);
    void finish(const DavError &error = {});

    DavClient *m_client;
    std::vector<QUrl> m_candidates;  // where a principal may be found, in order
    std::vector<QUrl> m_probed;
    std::vector<AddressBookInfo> m_books;
    DavError m_error;
    DavError m_firstError;  // a candidate's failure, told when none answers
    bool m_running = false;
};

} // namespace carnetix
