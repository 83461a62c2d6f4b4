#pragma once

#include "lang/texttable.h"
#include "sync/syncrunner.h"
#include "sync/syncsettings.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QTimer;

namespace carnetix {

class ListHistory;
class PasswordStore;
class PhoneList;
class SyncPage;
class TForm3;

// Runs the book's syncs for the main window: on its menu item and the sync
// page's button, at start, after a save and on the autosave tick, every few
// minutes, and briefly when the program closes, as the user chose. A sync runs
// on a thread of its own while the window goes on working; its result reaches
// the list as one step of the undo history, and the state file is written
// with the next save of the book, so the two always match.
class SyncController : public QObject {
    Q_OBJECT

public:
    // bookPath: the phone book; the settings and the state live beside it.
    SyncController(PhoneList *list, ListHistory *history, const QString &bookPath,
                   std::unique_ptr<PasswordStore> passwords, QObject *parent = nullptr);
    ~SyncController() override;

    // "Sincronizeaza acum"; "Opreste sincronizarea" while a sync runs.
    QAction *action() const { return m_action; }
    // The settings dialog gets the page; its settings are kept when the
    // dialog closes.
    void attachSettings(TForm3 *dialog);
    SyncPage *page() const;
    void setTexts(const TextTable &texts);

    const SyncSettings &settings() const { return m_settings; }
    bool isRunning() const { return m_runner->isRunning() || m_waitingForPassword; }

    // The moments the user may have chosen automatic sync for.
    void atStart();
    void afterSave();
    // The menu item: a sync now, or Cancel while one runs.
    void syncNow();
    // The book was saved: the state of the last sync goes beside it.
    void bookSaved();
    // The program closes and the user chose a sync then: one runs (or the
    // running one goes on) for a few seconds at most, with no boxes but the
    // password's, and that only when mayAsk. stop() follows.
    void syncBeforeClose(bool mayAsk);
    bool isSyncingBeforeClose() const { return m_closing; }
    // The program closes: a running sync stops at once, keeping what
    // reached the server for the state.
    void stop();

    // Requests sent to servers, for the tests.
    int requestCount() const { return m_runner->requestCount(); }
    // A store without a keyring, for the tests.
    void setPasswordStore(std::unique_ptr<PasswordStore> passwords);
    // For the tests: the length of a minute of the sync interval, and the
    // bound of the sync at close, in milliseconds.
    void setSyncMinute(int ms);
    void setCloseBound(int ms) { m_closeBoundMs = ms; }

signals:
    void status(const QString &text);
    // The book should be saved now (a sync changed it or the server).
    void saveWanted();
    void finished();
    // Nothing runs or waits for a password any more.
    void idle();

private:
    enum class Start { ByUser, Automatically };
    void start(Start how);
    void askPassword(const QString &key);
    void run(const QString &password);
    void engineFinished(SyncResult result);
    void askDeletions(int fromBook, int fromServer);
    void settingsClosed();
    // The page's settings become the ones syncs use, and are saved.
    void applyPage();
    void scheduleEvery();
    void noteLastSync(const QString &status);
    void showKeyring();
    void showRunning(bool running);
    void askAbout(const DavError &error);

    PhoneList *m_list;
    ListHistory *m_history;
    QString m_bookPath, m_settingsPath, m_statePath;
    std::unique_ptr<PasswordStore> m_passwords;
    SyncRunner *m_runner;  // the engine and its client, on a thread of their own
    QAction *m_action;
    QTimer *m_every;
    int m_syncMinute = 60000;
    int m_closeBoundMs = 5000;
    QPointer<SyncPage> m_page;
    QPointer<TForm3> m_dialog;
    TextTable m_texts;
    SyncSettings m_settings;
    std::optional<SyncState> m_pendingState;  // written with the next save
    quint64 m_startRevision = 0;
    Start m_how = Start::ByUser;
    bool m_waitingForPassword = false;
    bool m_passwordRefused = false;  // the user gave none this run: no automatic asking
    bool m_savingForSync = false;
    bool m_stopping = false;
    bool m_closing = false;   // the sync at close: no boxes, no save of its own
    bool m_closeMayAsk = false;
    bool m_again = false;  // the list changed during the sync: once more
    bool m_toldReadOnly = false;
};

} // namespace carnetix
