/*
 * Builds an empty modal dialog with a fixed title and no controls.
 */
#include "ui/ab/tabout.h"

namespace carnetix {

Tabout::Tabout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("Despre programu asta"));
    setModal(true);
}

} // namespace carnetix
