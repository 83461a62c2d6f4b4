#include "ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace carnetix {

namespace {
Dialogs *installed = nullptr;

QWidget *activeParent()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}
} // namespace

void Dialogs::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Ok, activeParent());
    box.exec();
}

bool Dialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No, activeParent());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Dialogs::warning(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Ok, activeParent());
    box.exec();
}

Dialogs &Dialogs::current()
{
    static Dialogs real;
    return installed ? *installed : real;
}

void Dialogs::setCurrent(Dialogs *dialogs)
{
    installed = dialogs;
}

} // namespace carnetix
