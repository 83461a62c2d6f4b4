// Contacts in and out of the main list: vCard and CSV files.
#include "ui/main/tform1.h"

#include "core/phonelist.h"
#include "io/contactfile.h"
#include "ui/dialogs.h"
#include "ui/undo/listhistory.h"

#include <QDir>
#include <QFileInfo>

namespace carnetix {

QString TForm1::contactFolder() const
{
    return m_contactFolder.isEmpty() ? QDir::homePath() : m_contactFolder;
}

void TForm1::Importa1Click()
{
    const QString path = Dialogs::current().openFileName(
        QStringLiteral("Importa contacte"), QStringLiteral("Contacte|*.vcf;*.vcard;*.csv|AllFiles|*"),
        contactFolder());
    if (path.isEmpty())
        return;
    m_contactFolder = QFileInfo(path).absolutePath();
    // A bad file stops here, before the list is touched.
    ContactRead read = readContacts(readContactFile(path));
    ImportSummary summary;
    m_history->record(ListEdit::Import, [&] { summary = appendImported(*m_list, std::move(read)); });
    Dialogs::current().information(importReport(summary));
}

void TForm1::Exporta1Click()
{
    int filter = 0;
    const QString path = Dialogs::current().replaceFileName(
        QStringLiteral("Exporta contacte"), QStringLiteral("vCard 4.0|*.vcf|CSV|*.csv"), contactFolder(), &filter);
    if (path.isEmpty())
        return;
    m_contactFolder = QFileInfo(path).absolutePath();
    exportContacts(path, *m_list, formatForName(path, filter == 1 ? ContactFormat::Csv : ContactFormat::VCard));
}

} // namespace carnetix
