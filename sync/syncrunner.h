#pragma once

#include "sync/syncengine.h"

#include <QObject>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace carnetix {

// What one sync needs besides the book and its state.
struct SyncRequest {
    QUrl addressBook;
    QString user, password;
    bool allowPlainHttp = false;
    QString trustedCertificate;
    SyncLabels labels;
    // However slowly a server answers, the sync ends by then.
    std::chrono::milliseconds deadline{std::chrono::minutes(10)};
    // What the last sync left: this state, or else the one in this file,
    // read on the sync's thread (it may hold every card).
    std::optional<SyncState> state;
    QString statePath;
};

struct SyncResult {
    SyncOutcome outcome;
    // Whether outcome.state / outcome.stateKeepingBook hold cards or a
    // token the sync did not start with: worth writing.
    bool stateNew = false;
    bool keepingBookNew = false;
};

// Runs SyncEngine and its DavClient on a thread of their own, so that
// reading a server's answers and deciding what to do with thousands of
// cards never holds the window. Used from one thread (the window's): every
// signal arrives there, and the engine is only touched on its own thread.
class SyncRunner : public QObject {
    Q_OBJECT

public:
    explicit SyncRunner(QObject *parent = nullptr);
    // A running sync is cancelled first; nothing is emitted any more.
    ~SyncRunner() override;

    void start(SyncRequest request, std::vector<TPhoneEntry> entries);
    // The answer to deletionsToConfirm(); deadline counts from now, since
    // the time the user took to answer is not the server's.
    void answerDeletions(bool go, std::chrono::milliseconds deadline);
    // Ends the running sync at once: finished() has been emitted when this
    // returns, with what reached the server.
    void cancel();
    bool isRunning() const { return m_running; }
    // The last sync's result, once finished() said it is there.
    SyncResult takeResult() { return std::exchange(m_result, {}); }

    // Requests sent since construction; tests count what a sync transfers.
    int requestCount() const;

signals:
    void deletionsToConfirm(int fromBook, int fromServer);
    void finished();

private:
    void deliver(std::shared_ptr<SyncResult> result);

    QThread m_thread;
    QObject *m_home;  // lives on m_thread; owns the client and the engine
    DavClient *m_client;
    SyncEngine *m_engine;
    bool m_running = false;
    SyncState m_startState;  // on the sync's thread
    SyncResult m_result;
};

} // namespace carnetix
