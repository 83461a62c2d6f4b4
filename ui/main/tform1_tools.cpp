// The two optional external tools of the Help menu: shown when they are
// found at start-up, started on a click.
#include "ui/main/tform1.h"

#include "core/programplaces.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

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
// An installed program finds them in its shared folder.
QString toolPath(const ProgramPlaces &places, const char *windowsPath)
{
    return places.ownPath(QString::fromLatin1(windowsPath), QDir::currentPath());
}

bool toolExists(const ProgramPlaces &places, const char *windowsPath)
{
    const QString path = toolPath(places, windowsPath);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// No arguments, no wait, and nothing to say when it does not start.
void startTool(const ProgramPlaces &places, const char *windowsPath)
{
    const QString path = toolPath(places, windowsPath);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QProcess::startDetached(QFileInfo(path).absoluteFilePath(), {});
}

} // namespace

void TForm1::detectTools()
{
    if (toolExists(m_places, HelpFound))
        Ajutor1->setVisible(true);
    if (toolExists(m_places, ErrvoxFound))
        Errvox1->setVisible(true);
}

void TForm1::Ajutor1Click()
{
    startTool(m_places, HelpStarted);
}

void TForm1::Errvox1Click()
{
    startTool(m_places, ErrvoxStarted);
}

} // namespace carnetix
