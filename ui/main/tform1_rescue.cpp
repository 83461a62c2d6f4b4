// What the main window does when the book cannot be saved where it lies: it
// says so at start, and at the end of the session it puts the list in a
// rescue file rather than holding the session up with an error box.
#include "ui/main/tform1.h"

#include "core/phonelist.h"
#include "core/rescuefile.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/sync/synccontroller.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace carnetix {

void TForm1::endSession()
{
    m_sessionEnding = true;
    // During a close whose error box is up this does nothing: that close
    // sees the flag once the box is gone.
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    m_sync->stop();
    const bool ending = m_sessionEnding;
    bool done = ending ? saveOrRescue() : saveGuarded(&TForm1::FormClose);
    if (!done && !ending && m_sessionEnding)
        done = saveOrRescue();  // the session ended while the error box was up
    if (done) {
        event->accept();
        emit closed();
    } else {
        event->ignore();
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
        // would lose the list: it goes to the user's data folder instead.
    }
    return guarded([this] { RescueFile(m_file.dataPath()).save(currentState(), *m_list); });
}

void TForm1::announceAtStart()
{
    const QStringList rescued = RescueFile(m_file.dataPath()).takeNotice();
    if (!rescued.isEmpty())
        Dialogs::current().warning(text(TextLine::RescuedAtStart)
                                       .arg(QFileInfo(m_file.dataPath()).absolutePath(),
                                            rescued.join(QStringLiteral(", "))));
    if (!m_file.folderTakesNewFiles())
        setStatusPanel(1, text(TextLine::CannotSaveHere).arg(QFileInfo(m_file.dataPath()).absolutePath()));
}

void TForm1::noteMissingBackup()
{
    setStatusPanel(1, text(TextLine::SavedWithoutBackup).arg(m_file.backupPath()));
}

} // namespace carnetix
