// Saving at intervals: the "La fiecare..." items and their timer.
#include "ui/main/tform1.h"

#include "ui/guard.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QTimer>

namespace carnetix {

void TForm1::N1min1Click(QAction *sender)
{
    // A stopped timer counts from now; a running one keeps its countdown
    // unless the interval really changes, which restarts it from now.
    if (!Timer2->isActive())
        Timer2->start();
    const int interval = (sender->data().toInt() - 100) * AutosaveMinute;
    if (Timer2->interval() != interval)
        Timer2->setInterval(interval);
    for (QAction *a : {N1min1, N2min1, N5min1, N10min1, N15min1, N30min1, Oprit1})
        a->setChecked(false);
    sender->setChecked(true);
}

void TForm1::Oprit1Click()
{
    Timer2->stop();
    for (QAction *a : {N1min1, N2min1, N5min1, N10min1, N15min1, N30min1})
        a->setChecked(false);
    Oprit1->setChecked(true);
}

void TForm1::Timer2Timer()
{
    // While the error box of an earlier failed save is open the tick is
    // dropped: the next one tries again, and boxes never pile up.
    if (m_saveFaultShowing)
        return;
    saveGuarded(&TForm1::Acum1Click);
}

bool TForm1::saveGuarded(void (TForm1::*saver)())
{
    const QScopedValueRollback<bool> showing(m_saveFaultShowing, true);
    return guarded([this, saver] { (this->*saver)(); });
}

} // namespace carnetix
