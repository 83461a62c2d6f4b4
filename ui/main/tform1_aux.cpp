// The main window's autosave, its settings and about dialogs and the two
// optional external tools.
#include "ui/main/tform1.h"

#include "core/paths.h"
#include "ui/about/tabout.h"
#include "ui/guard.h"
#include "ui/settings/tform3.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopedValueRollback>
#include <QTimer>

namespace carnetix {

namespace {

// Looked for at start-up and started on a click; the two spellings name the
// same file, since names are matched without regard to letter case.
constexpr char HelpFound[] = ".\\Help\\VantroHelp.exe";
constexpr char HelpStarted[] = ".\\help\\VantroHelp.exe";
constexpr char ErrvoxFound[] = ".\\errvox\\Errvox.exe";
constexpr char ErrvoxStarted[] = ".\\Errvox\\Errvox.exe";

// Both paths are relative to the current directory of the moment, which is
// not always the program folder.
bool toolExists(const char *windowsPath)
{
    const QString path = resolvePath(QDir::currentPath(), QString::fromLatin1(windowsPath));
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// No arguments, no wait, and nothing to say when it does not start.
void startTool(const char *windowsPath)
{
    const QString path = resolvePath(QDir::currentPath(), QString::fromLatin1(windowsPath));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QProcess::startDetached(QFileInfo(path).absoluteFilePath(), {});
}

} // namespace

void TForm1::Despre1Click()
{
    m_about->exec();
}

void TForm1::Setariprogram1Click(QAction *sender)
{
    if (sender == Setariprogram1)
        m_form3->Pages->setCurrentIndex(0);
    if (sender == SetariInternet1)
        m_form3->Pages->setCurrentIndex(1);
    if (sender == Setariinterfata1)
        m_form3->Pages->setCurrentIndex(2);
    m_form3->exec();
}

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

void TForm1::detectTools()
{
    if (toolExists(HelpFound))
        Ajutor1->setVisible(true);
    if (toolExists(ErrvoxFound))
        Errvox1->setVisible(true);
}

void TForm1::Ajutor1Click()
{
    startTool(HelpStarted);
}

void TForm1::Errvox1Click()
{
    startTool(ErrvoxStarted);
}

} // namespace carnetix
