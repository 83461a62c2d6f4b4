// Contacts in and out of the main list: vCard and CSV files.
#include "ui/main/tform1.h"

#include "core/phonelist.h"
#include "io/contactfile.h"
#include "ui/dialogs.h"
#include "ui/import/importprogressdialog.h"

#include <QDir>
#include <iterator>

namespace carnetix {

void TForm1::Importa1Click()
{
    const QString path = Dialogs::current().openFileName(
        QStringLiteral("Importa contacte"), QStringLiteral("Contacte|*.vcf;*.vcard;*.csv|AllFiles|*"),
        QDir::homePath());
    if (path.isEmpty())
        return;
    // A bad file stops here, before the list is touched; so does Cancel.
    std::optional<ContactRead> read = readContactsShowingProgress(path, this);
    if (!read)
        return;
    const ImportSummary summary = appendImported(*m_list, std::move(*read));
    Dialogs::current().information(importReport(summary));
}

void TForm1::Exporta1Click()
{
    // In the order of the filters.
    static constexpr ContactFormat formats[] = {ContactFormat::VCard3, ContactFormat::VCard, ContactFormat::Csv};
    int filter = 0;
    const QString path = Dialogs::current().replaceFileName(QStringLiteral("Exporta contacte"),
                                                            QStringLiteral("vCard 3.0|*.vcf|vCard 4.0|*.vcf|CSV|*.csv"),
                                                            QDir::homePath(), &filter);
    if (path.isEmpty())
        return;
    const ContactFormat chosen = filter >= 0 && filter < int(std::size(formats)) ? formats[filter] : formats[0];
    exportContacts(path, *m_list, formatForName(path, chosen));
}

} // namespace carnetix
