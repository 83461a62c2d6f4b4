// Program entry: the five windows, then the event loop until the main
// window closes.
#include "core/phonebookfile.h"
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/instance/singleinstance.h"
#include "ui/main/tform1.h"
#include "ui/sessionend.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(carnetix::ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);

    // One copy per book: a second start brings the first one up instead.
    carnetix::SingleInstance instance(carnetix::PhoneBookFile(QApplication::applicationDirPath()).dataPath());
    switch (instance.claim()) {
    case carnetix::SingleInstance::Claim::First:
        break;
    case carnetix::SingleInstance::Claim::Raised:
        return 0;
    case carnetix::SingleInstance::Claim::Busy:
        carnetix::Dialogs::current().warning(instance.busyMessage());
        return 1;
    }

    carnetix::Forms forms(QApplication::applicationDirPath());
    QObject::connect(&instance, &carnetix::SingleInstance::raiseRequested, forms.form1.get(), [&forms] {
        QWidget *w = forms.form1.get();
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    });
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
    return app.exec();
}
