// The language menu: the files offered, and applying one to the windows.
#include "ui/main/tform1.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "ui/sync/synccontroller.h"
#include "lang/languagefiles.h"
#include "lang/languageorder.h"
#include "ui/about/tabout.h"
#include "ui/add/tform2.h"
#include "ui/labeltext.h"
#include "ui/main/listview.h"
#include "ui/guard.h"
#include "ui/settings/tform3.h"
#include "ui/toolkittexts.h"
#include "ui/edits.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QHeaderView>

#include <stdexcept>

namespace carnetix {

void TForm1::discoverLanguages()
{
    LangFiles = discoverLanguageFiles(m_places);
    for (qsizetype i = 0; i < LangFiles.size(); ++i) {
        LangItems[std::size_t(i)]->setText(languageCaption(LangFiles[i]));
        LangItems[std::size_t(i)]->setVisible(true);
    }
    if (!LangFiles.isEmpty())
        Limba1->menuAction()->setVisible(true);
}

// The built-in texts are a language too: the file that holds them carries
// the check mark while nothing else is applied.
void TForm1::markBuiltInLanguage()
{
    for (qsizetype i = 0; i < LangFiles.size(); ++i) {
        try {
            if (TextTable::isBuiltIn(loadLanguageFile(LangFiles[i]))) {
                m_langChecked = LangItems[std::size_t(i)];
                m_langChecked->setChecked(true);
                return;
            }
        } catch (const Fault &) {
            // A file that cannot be read is no match; choosing it says why.
        }
    }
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
    // The dialogs come with the main window (Forms); each applies its own
    // lines, so without them the order could not be kept.
    if (!m_form2 || !m_about)
        throw std::logic_error("language applied before the dialogs were handed over");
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

    m_form2->applyLanguage(reader);
    setLabelText(Label6, nullptr, text(L::LatestVersion));
    m_form2->applyMonthNames(reader);
    m_about->applyLanguage(reader);

    m_messages.statusSuffix = text(L::StatusSuffix);
    Limba1->setTitle(text(L::LanguageMenu));
    m_messages.deletePrompt = text(L::DeletePrompt);
    Update1->setText(text(L::UpdateItem));
    m_messages.notConnected = text(L::NotConnected);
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
    Setari1->setTitle(texts.text(L::SettingsMenu));
    Setariprogram1->setText(texts.text(L::SettingsProgram));
    SetariInternet1->setText(texts.text(L::SettingsInternet));
    Setariinterfata1->setText(texts.text(L::SettingsInterface));
    Ajutor1->setText(texts.text(L::HelpItem));
    Errvox1->setText(texts.text(L::ErrvoxItem));
    Inchide1->setText(texts.text(L::PaneClose));
    setLabelText(Label2, Edit2, texts.text(L::FilterLabel));
    Label2->adjustSize();
    CheckBox1->setText(texts.text(L::FilterEveryField));
    CheckBox1->adjustSize();
    CheckBox1->move(Label2->geometry().right() + 8, CheckBox1->y());
    m_filter->setHeading(FilterList::FoundColumn, texts.text(L::FilterMatchedIn));
    std::array<QString, FieldCount> fieldNames;
    for (int field = 0; field < FieldCount; ++field)
        fieldNames[std::size_t(field)] = m_list->heading(field);
    m_filter->setFieldNames(fieldNames);
    Edit1->setAccessibleName(texts.text(L::SearchBox));
    ListView1->setAccessibleName(texts.text(L::MainList));
    ListView3->setAccessibleName(texts.text(L::FilterPane));
    if (m_form3)
        m_form3->setTexts(texts);
    if (m_about)
        m_about->setTexts(texts);
    if (m_form2)
        m_form2->setTexts(texts);
    setToolkitLanguage(texts);
    setFaultTexts(texts);
}

} // namespace carnetix
