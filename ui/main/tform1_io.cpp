// Contacts in and out of the main list: vCard and CSV files, and phone books.
#include "ui/main/tform1.h"

#include "core/phonelist.h"
#include "io/contactfile.h"
#include "ui/dialogs.h"
#include "ui/undo/listhistory.h"
#include "ui/import/importprogressdialog.h"
#include "ui/programfiles.h"

#include <QDir>
#include <QFileInfo>
#include <iterator>

namespace carnetix {

QString TForm1::contactFolder() const
{
    return m_contactFolder.isEmpty() ? QDir::homePath() : m_contactFolder;
}

void TForm1::Importa1Click()
{
    namespace L = TextLine;
    const QString path =
        Dialogs::current().openFileName(text(L::ImportTitle), text(L::ImportFilter), contactFolder());
    if (path.isEmpty())
        return;
    m_contactFolder = QFileInfo(path).absolutePath();
    importFile(path);
}

bool TForm1::importFile(const QString &path)
{
    // A bad file stops here, before the list is touched; so does Cancel.
    std::optional<ContactRead> read;
    try {
        read = readContactsShowingProgress(path, this, text(TextLine::ImportProgress), text(TextLine::ImportTitle),
                                           NoteLabels(m_texts));
    } catch (const ImportError &e) {
        throw Fault(TextTable::filled(text(e.textLine()), e.detail()));
    }
    if (!read)
        return false;
    ImportSummary summary;
    m_history->record(ListEdit::Import, [&] { summary = appendImported(*m_list, std::move(*read)); });
    Dialogs::current().information(importReport(summary, m_texts));
    return true;
}

void TForm1::Exporta1Click()
{
    namespace L = TextLine;
    // In the order of the filters.
    static constexpr ContactFormat formats[] = {ContactFormat::VCard3, ContactFormat::VCard, ContactFormat::Csv};
    int filter = 0;
    const QString path = Dialogs::current().replaceFileName(text(L::ExportTitle), text(L::ExportFilter),
                                                            contactFolder(), &filter);
    if (path.isEmpty())
        return;
    m_contactFolder = QFileInfo(path).absolutePath();
    // An export never replaces the book or another file of the program, and
    // never writes into whatever a link leads to.
    if (isProgramFile(m_programFolder, m_book.file().dataPath(), path)) {
        Dialogs::current().warning(TextTable::filled(text(L::ExportOwnFile), path));
        return;
    }
    if (QFileInfo(path).isSymLink()) {
        Dialogs::current().warning(TextTable::filled(text(L::ExportLink), path));
        return;
    }
    const ContactFormat chosen = filter >= 0 && filter < int(std::size(formats)) ? formats[filter] : formats[0];
    exportContacts(path, *m_list, formatForName(path, chosen));
}

} // namespace carnetix
