#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace carnetix {

namespace {
Dialogs *installed = nullptr;

// Texts carry outside data (names, server replies): never read as markup.
void plain(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
}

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
    plain(box);
    box.exec();
}

bool Dialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No, activeParent());
    plain(box);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Dialogs::warning(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Ok, activeParent());
    plain(box);
    box.exec();
}

QString Dialogs::saveFileName(const QString &title, const QString &filters,
                              const QString &folder, const QString &fileName)
{
    // "Archive|*.zip;*.rar|AllFiles|*.*" becomes Qt's "Archive (*.zip *.rar)".
    const QStringList parts = filters.split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        nameFilters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                + QLatin1Char(')');
    QFileDialog dialog(activeParent(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFilters);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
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
