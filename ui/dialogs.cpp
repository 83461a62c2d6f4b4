#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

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

// "Archive|*.zip;*.rar|AllFiles|*.*" becomes Qt's "Archive (*.zip *.rar)".
QStringList nameFiltersOf(const QString &filters)
{
    const QStringList parts = filters.split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        nameFilters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                + QLatin1Char(')');
    return nameFilters;
}

// "vCard 4.0 (*.vcf)" gives "vcf".
QString suffixOf(const QString &nameFilter)
{
    const qsizetype dot = nameFilter.indexOf(QStringLiteral("*."));
    if (dot < 0)
        return {};
    QString suffix = nameFilter.mid(dot + 2);
    const qsizetype end = suffix.indexOf(QRegularExpression(QStringLiteral("[ )]")));
    return end < 0 ? suffix : suffix.left(end);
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

bool Dialogs::questionDefaultNo(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No, activeParent());
    plain(box);
    box.setDefaultButton(QMessageBox::No);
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

int Dialogs::choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ApplicationTitle), text, QMessageBox::NoButton,
                    activeParent());
    plain(box);
    QList<QAbstractButton *> added;
    for (const QString &caption : buttons)
        added << box.addButton(caption, QMessageBox::ActionRole);
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(static_cast<QPushButton *>(added[defaultButton]));
    if (escapeButton >= 0 && escapeButton < added.size())
        box.setEscapeButton(added[escapeButton]);
    box.exec();
    const qsizetype pressed = added.indexOf(box.clickedButton());
    return pressed >= 0 ? int(pressed) : escapeButton;
}

QString Dialogs::saveFileName(const QString &title, const QString &filters,
                              const QString &folder, const QString &fileName)
{
    QFileDialog dialog(activeParent(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFiltersOf(filters));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString Dialogs::openFileName(const QString &title, const QString &filters, const QString &folder)
{
    QFileDialog dialog(activeParent(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFiltersOf(filters));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString Dialogs::replaceFileName(const QString &title, const QString &filters, const QString &folder,
                                 int *filter)
{
    const QStringList nameFilters = nameFiltersOf(filters);
    QFileDialog dialog(activeParent(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        dialog.setDefaultSuffix(suffixOf(nameFilters.first()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(suffixOf(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (filter)
        *filter = int(nameFilters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().first();
}

void Dialogs::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Ok, activeParent());
    box.exec();
}

QString Dialogs::password(const QString &text)
{
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(QString::fromLatin1(ApplicationTitle));
    dialog.setLabelText(text);
    dialog.setTextEchoMode(QLineEdit::Password);
    // A question that says why it is asked wraps rather than spanning the screen.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setWordWrap(true);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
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
