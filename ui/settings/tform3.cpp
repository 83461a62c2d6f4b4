#include "ui/settings/tform3.h"

namespace carnetix {

TForm3::TForm3(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Configurare program"));
    setModal(true);
}

} // namespace carnetix
