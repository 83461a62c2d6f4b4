// What the main window does when the book cannot be saved where it lies: it
// says so at start; a close asks where the list goes instead (elsewhere, a
// rescue file, or nowhere: the window stays); at the end of the session the
// list goes to a rescue file rather than holding the session up with a box.
// The next start names what went elsewhere and offers to import it.
#include "ui/main/tform1.h"

#include "core/phonelist.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/sync/synccontroller.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace carnetix {

void TForm1::endSession()
{
    m_sessionEnding = true;
    // During a close whose box is up this does nothing: that close sees the
    // flag once the box is gone.
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A close asked for while the sync at close runs waits for that one.
    if (m_sync->isSyncingBeforeClose()) {
        event->ignore();
        return;
    }
    m_sync->syncBeforeClose(!m_sessionEnding);
    m_sync->stop();
    const bool ending = m_sessionEnding;
    bool done = ending ? saveOrRescue() : saveAtClose();
    if (!done && !ending && m_sessionEnding)
        done = saveOrRescue();  // the session ended while a box was up
    if (done) {
        event->accept();
        emit closed();
    } else {
        event->ignore();
    }
}

bool TForm1::saveAtClose()
{
    const QScopedValueRollback<bool> showing(m_saveFaultShowing, true);
    QString reason;
    try {
        FormClose();
        return true;
    } catch (const Fault &fault) {
        reason = faultText(fault);
    } catch (...) {
        // Out of memory, say: the standard box, and the window stays.
        return guarded([] { throw; });
    }
    // The file on disk holds every entry: only the window's place is not kept.
    if (m_book.entriesOnDisk(*m_list))
        return true;
    return askWhereTheListGoes(reason);
}

bool TForm1::askWhereTheListGoes(const QString &reason)
{
    namespace L = TextLine;
    enum { Elsewhere, Rescue, Stay };
    const QStringList buttons{text(L::SaveElsewhereButton), text(L::RescueButton), text(L::StayButton)};
    for (;;) {
        const int choice = Dialogs::current().choose(text(L::SaveFailedAtClose).arg(withFullStop(reason)), buttons,
                                                     Stay, Stay);
        if (m_sessionEnding)
            return false;  // the caller rescues the list without asking
        if (choice == Elsewhere) {
            int filter = 0;
            const QString path = Dialogs::current().replaceFileName(
                text(L::SaveElsewhereTitle), text(L::SaveElsewhereFilter), QDir::homePath(), &filter);
            if (!path.isEmpty() && guarded([&] { m_book.saveCopy(path, currentState(), *m_list); }))
                return true;
        } else if (choice == Rescue) {
            QString rescued;
            if (guarded([&] { rescued = m_book.rescue(currentState(), *m_list); })) {
                Dialogs::current().information(text(L::RescuedAtClose).arg(rescued));
                return true;
            }
        } else {
            return false;
        }
    }
}

bool TForm1::saveOrRescue()
{
    const QScopedValueRollback<bool> showing(m_saveFaultShowing, true);
    try {
        FormClose();
        return true;
    } catch (...) {
        // A box now would hold the session up, and the kill that follows
        // would lose the list: it goes to the user's data folder instead,
        // unless the file on disk holds every entry anyway.
    }
    if (m_book.entriesOnDisk(*m_list))
        return true;
    return guarded([this] { m_book.rescue(currentState(), *m_list); });
}

void TForm1::announceAtStart()
{
    namespace L = TextLine;
    const QString folder = QFileInfo(m_book.file().dataPath()).absolutePath();
    const QStringList left = m_book.leftElsewhere();
    if (!left.isEmpty()
        && Dialogs::current().question(text(L::RescuedAtStart).arg(folder, left.join(QStringLiteral(", ")))
                                       + QStringLiteral("\n\n") + text(L::ImportLeftQuestion))) {
        for (const QString &path : left) {
            bool imported = false;
            if (guarded([&] { imported = importFile(path); }) && imported)
                m_book.dealtWith(path);
        }
    }
    if (!m_book.file().folderTakesNewFiles())
        setStatusPanel(1, text(L::CannotSaveHere).arg(folder));
}

void TForm1::noteMissingBackup()
{
    setStatusPanel(1, text(TextLine::SavedWithoutBackup).arg(m_book.file().backupPath()));
}

} // namespace carnetix
