#include "ui/dn/tdownform.h"

namespace carnetix {

TDownForm::TDownForm(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("DownForm"));
    setWindowTitle(QStringLiteral("Downloading..."));
    setFixedSize(361, 129);
}

} // namespace carnetix
