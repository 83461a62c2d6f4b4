#pragma once

#include "sync/davclient.h"
#include "sync/merge.h"
#include "sync/syncstate.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <unordered_map>
#include <vector>

namespace carnetix {

struct SyncOutcome {
    // The book after the sync: its entries in their order, changed in place,
    // those deleted on the server left out, new cards at the end. After a
    // fault, the book as it was.
    std::vector<TPhoneEntry> entries;
    // For each of entries, the place in the book it was at when the sync
    // started; -1 for an entry new from the server.
    std::vector<int> origin;
    // To be saved with the book. After a fault it holds what did reach the
    // server, so the next sync completes the work without doing it twice.
    SyncState state;
    // To be saved instead when the book is not brought to entries (it was
    // edited while the sync ran): what reached the server, as after a fault.
    SyncState stateKeepingBook;
    int received = 0;  // entries added or changed here from the server
    int sent = 0;      // cards written to the server
    int deleted = 0;   // on either side
    int skipped = 0;   // cards the server named outside the address book, left alone
    QStringList conflicts;  // names of the entries whose note got a conflict
    // Entries whose card the server refused (or that changed there twice
    // while being sent): kept here as they are and sent again next time.
    QStringList refused;
    // The server says the address book may not be written: nothing was sent,
    // changes here stay here.
    bool readOnly = false;
    DavError error;
    bool declined = false;  // the deletions were not confirmed; nothing changed
};

// One two-way sync of the book's entries with one address book. Runs on the
// event loop; finished() ends every start().
class SyncEngine : public QObject {
    Q_OBJECT

public:
    explicit SyncEngine(DavClient *client, QObject *parent = nullptr);
    ~SyncEngine() override;

    // Above this many deletions on one side, and above a tenth of that side,
    // the sync asks first.
    static constexpr int QuietDeletions = 5;

    // The words a conflict writes into a note.
    void setLabels(SyncLabels labels) { m_labels = std::move(labels); }
    void start(const QUrl &addressBook, std::vector<TPhoneEntry> entries, SyncState state);
    // The answer to deletionsToConfirm(): false ends the sync changing nothing.
    void answerDeletions(bool go);
    void cancel();
    bool isRunning() const { return m_running; }
    const SyncOutcome &outcome() const { return m_outcome; }
    SyncOutcome takeOutcome() { return std::exchange(m_outcome, {}); }

signals:
    void deletionsToConfirm(int fromBook, int fromServer);
    void finished();

private:
    struct Item;
    enum class Server { Unchanged, Changed, Gone, Absent };

    void listChanges(bool withSyncCollection);
    void listed(const DavReply &reply, bool bySyncCollection);
    void buildItems();
    // then(nullptr) once every card is in; then(error) after a fault.
    using Fetched = std::function<void(const DavError *)>;
    void fetchCards(std::vector<int> items, Fetched then);
    void fetchedBatch(const DavReply &reply, const std::vector<int> &batch, std::vector<int> rest, Fetched then);
    void pairNewOnBothSides();
    void planItem(Item &item);
    void planAll();
    void checkWritable();
    void askOrRun();
    void holdBack(Item &item);
    void runOps();
    void sendOp(std::size_t index);
    void opDone(std::size_t index, const DavReply &reply);
    void failOp(const DavError &error);
    void finishWithError(const DavError &error);
    void finishOk();
    SyncState stateKeepingBook() const;
    // An href key (dav::hrefKey) that names the address book itself.
    bool isTheBook(const QString &key) const;
    QUrl urlOf(const QString &href) const;
    QString newHref(QString *uid) const;

    DavClient *m_client;
    SyncLabels m_labels;
    QUrl m_book;
    QString m_bookKey;  // its path as hrefKey gives it
    std::vector<TPhoneEntry> m_entries;
    SyncState m_old;
    std::vector<Item> m_items;
    std::vector<std::size_t> m_ops;  // items with something to send
    std::size_t m_nextOp = 0;        // the first of m_ops not sent yet
    int m_inFlight = 0;
    std::optional<DavError> m_opError;  // the first fault while sending
    QString m_newToken;
    // What the listing said of each card, by hrefKey.
    struct Listed {
        QString href, etag;
        bool gone = false;
    };
    QHash<QString, Listed> m_listed;
    bool m_fullListing = false;
    bool m_missedCards = false;  // some cards could not be fetched: list them all next time
    bool m_running = false;
    bool m_waitingForAnswer = false;
    SyncOutcome m_outcome;
};

} // namespace carnetix
