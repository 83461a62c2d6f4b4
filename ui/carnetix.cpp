// Program entry: the five windows, then the event loop until the main
// window closes.
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"
#include "ui/sessionend.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(carnetix::ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);

    carnetix::Forms forms(QApplication::applicationDirPath());
    QObject::connect(forms.form1.get(), &carnetix::TForm1::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    carnetix::saveAtSessionEnd(forms.form1.get());

    forms.form1->show();
    return app.exec();
}
