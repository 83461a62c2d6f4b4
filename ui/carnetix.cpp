// Program entry: the command line's own work without a display, else the
// five windows and the event loop until the main window closes.
#include "core/programplaces.h"
#include "ui/commandline/commandline.h"
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/guard.h"
#include "ui/instance/singleinstance.h"
#include "ui/main/tform1.h"
#include "ui/sessionend.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

namespace {

int runWithoutWindow(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const carnetix::CommandLine command = carnetix::parseCommandLine(QCoreApplication::arguments().mid(1));
    return carnetix::runCommand(command, carnetix::ProgramPlaces::find(QCoreApplication::applicationDirPath()), out,
                                err);
}

} // namespace

int main(int argc, char *argv[])
{
    if (carnetix::asksForNoWindow(argc, argv))
        return runWithoutWindow(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(carnetix::ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt has taken its own options out by now.
    const carnetix::CommandLine command = carnetix::parseCommandLine(QApplication::arguments().mid(1));
    if (command.needsNoWindow()) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return carnetix::runCommand(command, carnetix::ProgramPlaces::find(QApplication::applicationDirPath()), out,
                                    err);
    }

    // Beside the program, or in the user's data folder when it is installed.
    const carnetix::ProgramPlaces places = carnetix::ProgramPlaces::find(QApplication::applicationDirPath());
    carnetix::guarded([&] { places.makeBookFolder(); });

    // One copy per book: a second start brings the first one up instead,
    // handing over the files it was given.
    carnetix::SingleInstance instance(places.bookPath());
    switch (instance.claim(command.files)) {
    case carnetix::SingleInstance::Claim::First:
        break;
    case carnetix::SingleInstance::Claim::Raised:
        return 0;
    case carnetix::SingleInstance::Claim::Busy:
        carnetix::Dialogs::current().warning(instance.busyMessage());
        return 1;
    }

    carnetix::Forms forms(places);
    QObject::connect(&instance, &carnetix::SingleInstance::raiseRequested, forms.form1.get(), [&forms] {
        QWidget *w = forms.form1.get();
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    });
    QObject::connect(&instance, &carnetix::SingleInstance::openRequested, forms.form1.get(),
                     [&forms](const QStringList &files) { forms.form1->openFiles(files); });
    QObject::connect(forms.form1.get(), &carnetix::TForm1::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    carnetix::saveAtSessionEnd(forms.form1.get());

    // A session end during a start-up message box closes the window before
    // the event loop runs; the queued quit would then be lost.
    bool closedAtStart = false;
    QObject::connect(forms.form1.get(), &carnetix::TForm1::closed, &app, [&closedAtStart] { closedAtStart = true; });
    forms.form1->show();
    if (closedAtStart)
        return 0;
    if (!command.files.isEmpty())
        forms.form1->openFiles(command.files);
    return app.exec();
}
