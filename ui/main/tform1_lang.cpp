// The language menu: the files offered, and applying one to the windows.
#include "ui/main/tform1.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "ui/sync/synccontroller.h"
#include "lang/languagefiles.h"
#include "lang/languageorder.h"
#include "ui/ab/tabout.h"
#include "ui/add/tform2.h"
#include "ui/edits.h"
#include "ui/main/listview.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QHeaderView>

namespace carnetix {

namespace {

// "&" marks the next character as the access key; "&&" is a plain "&".
QString withoutAccessMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            out += text[i];
        else if (++i < text.size())
            out += text[i];
    }
    return out;
}

// Texts come from a file: shown as written, never as markup. A label only
// draws its access key when it has a control to focus; others drop the marks.
void setLabelText(QLabel *label, QWidget *buddy, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    if (buddy) {
        label->setBuddy(buddy);
        label->setText(text);
    } else {
        label->setText(withoutAccessMarks(text));
    }
}

// The dialog's labels follow their text, as the built-in ones do.
void fitLabelWidth(QLabel *label)
{
    label->resize(label->sizeHint().width(), label->height());
}

} // namespace

void TForm1::discoverLanguages()
{
    LangFiles = discoverLanguageFiles(m_programFolder);
    for (qsizetype i = 0; i < LangFiles.size(); ++i) {
        LangItems[std::size_t(i)]->setText(languageCaption(LangFiles[i]));
        LangItems[std::size_t(i)]->setVisible(true);
    }
    if (!LangFiles.isEmpty())
        Limba1->menuAction()->setVisible(true);
}

void TForm1::L11Click(QAction *sender)
{
    const int n = sender->data().toInt();
    TextLines lines;
    try {
        if (n < 1 || n > LangFiles.size())
            throw ListIndexError(n - 1);
        lines = loadLanguageFile(LangFiles[n - 1]);
    } catch (...) {
        // A click from the menu has already moved the check mark; a file
        // that cannot be read changes nothing.
        if (m_langChecked)
            m_langChecked->setChecked(true);
        else
            sender->setChecked(false);
        throw;
    }
    LangIndex = n;
    sender->setChecked(true);
    m_langChecked = sender;
    applyLanguage(lines);
}

// Lines are taken one by one in LanguageReadOrder: a short file stops at the
// first line it lacks, and what came before it stays applied.
void TForm1::applyLanguage(const TextLines &lines)
{
    // The reader holds the order; each line named here must be its next one.
    LanguageReader reader(lines);
    const auto text = [&reader](int line) { return reader.take(line); };
    namespace L = TextLine;

    setWindowTitle(captionFor(text(L::Caption)));

    // Headings by place on screen, whatever field stands there after the
    // user has dragged headers about.
    const QHeaderView *header = ListView1->header();
    const auto listHeading = [&](int place, int line) {
        const QString t = text(line);
        m_list->setHeading(header->logicalIndex(place), t);
    };
    listHeading(0, L::Name);
    listHeading(1, L::Phone);
    listHeading(3, L::Mobile);
    listHeading(4, L::Address);
    listHeading(5, L::Note);
    listHeading(2, L::Email);
    const QHeaderView *filterHeader = ListView3->header();
    m_filter->setHeading(filterHeader->logicalIndex(0), text(L::Name));
    m_filter->setHeading(filterHeader->logicalIndex(1), text(L::Phone));

    File1->setTitle(text(L::FileMenu));
    Manager1->setTitle(text(L::ManagerMenu));
    Help1->setTitle(text(L::HelpMenu));
    Salveaza1->setTitle(text(L::SaveMenu));
    Exit1->setText(text(L::Exit));
    SpeedButton1->setText(text(L::Add));
    SpeedButton2->setText(text(L::Delete));
    SpeedButton3->setText(text(L::EditButton));
    Adauga1->setText(text(L::Add));
    Sterge1->setText(text(L::Delete));
    Editeaza1->setText(text(L::EditItem));
    Adauga2->setText(text(L::Add));
    Sterge2->setText(text(L::Delete));
    Editeaza2->setText(text(L::EditItem));
    Despre1->setText(text(L::About));

    const auto dialogLabel = [&](QLabel *label, QWidget *buddy, int line) {
        const QString t = text(line);
        if (label) {
            setLabelText(label, buddy, t);
            fitLabelWidth(label);
        }
    };
    TForm2 *const d = m_form2;
    dialogLabel(d ? d->Label1 : nullptr, d ? d->Edit1 : nullptr, L::Name);
    dialogLabel(d ? d->Label2 : nullptr, d ? d->Edit2 : nullptr, L::Phone);
    dialogLabel(d ? d->Label3 : nullptr, d ? d->Edit3 : nullptr, L::Mobile);
    dialogLabel(d ? d->Label4 : nullptr, d ? d->Edit4 : nullptr, L::Address);
    dialogLabel(d ? d->Label5 : nullptr, d ? d->Edit5 : nullptr, L::Note);
    dialogLabel(d ? d->Label9 : nullptr, d ? d->Edit7 : nullptr, L::Email);
    const auto dialogButton = [&](QAbstractButton *button, int line) {
        const QString t = text(line);
        if (button)
            button->setText(t);
    };
    dialogButton(d ? d->SpeedButton2 : nullptr, L::DateButton);
    dialogButton(d ? d->SpeedButton1 : nullptr, L::OkButton);
    dialogButton(d ? d->Button1 : nullptr, L::CancelButton);

    setLabelText(Label6, nullptr, text(L::LatestVersion));

    if (d) {
        d->ComboBox1->clear();
        d->ComboBox1->addItem(QString());
    }
    for (int line = L::January; line <= L::December; ++line) {
        const QString t = text(line);
        if (d)
            d->ComboBox1->addItem(t);
    }
    if (d)
        d->ComboBox1->setCurrentIndex(-1);

    // The about box sizes its labels to their texts when it is shown.
    Tabout *const a = m_about;
    const auto aboutLabel = [&](QLabel *label, int line) {
        const QString t = text(line);
        if (label)
            setLabelText(label, nullptr, t);
    };
    aboutLabel(a ? a->Label2 : nullptr, L::AboutIntro);
    aboutLabel(a ? a->Label4 : nullptr, L::AboutCredit);
    aboutLabel(a ? a->Label5 : nullptr, L::AboutExtra);
    dialogButton(a ? a->Button1 : nullptr, L::AboutOk);
    aboutLabel(a ? a->Label1 : nullptr, L::Caption);

    StatusSuffix = text(L::StatusSuffix);
    Limba1->setTitle(text(L::LanguageMenu));
    DeletePrompt = text(L::DeletePrompt);
    Update1->setText(text(L::UpdateItem));
    NotConnectedMsg = text(L::NotConnected);
    Acum1->setText(text(L::SaveNow));
    Lafiecare1->setTitle(text(L::EveryMenu));
    Oprit1->setText(text(L::Off));
    Sortare1->setTitle(text(L::SortMenu));
    Dupanume1->setText(text(L::ByName));
    Farasortare1->setText(text(L::NoSort));
    reader.finish();
    applyMoreTexts(TextTable(lines));

    ListView1Change();
}

void TForm1::applyMoreTexts(const TextTable &texts)
{
    namespace L = TextLine;
    m_texts = texts;
    Importa1->setText(texts.text(L::ImportItem));
    Exporta1->setText(texts.text(L::ExportItem));
    ListHistory::Texts history{texts.text(L::UndoItem), texts.text(L::RedoItem), {}};
    for (int i = 0; i < ListEditCount; ++i)
        history.names[std::size_t(i)] = texts.text(i == int(ListEdit::Sync) ? L::WhatSync : L::WhatAdd + i);
    m_history->setTexts(history);
    m_sync->setTexts(texts);
}

} // namespace carnetix
