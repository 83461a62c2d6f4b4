// The two optional external tools of the Help menu: shown when they are
// found at start-up, started on a click.
#include "ui/main/tform1.h"

#include "core/paths.h"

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
