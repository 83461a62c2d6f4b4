// The settings and about dialogs, opened from the main window's menus.
#include "ui/main/tform1.h"

#include "ui/about/tabout.h"
#include "ui/settings/tform3.h"

#include <QAction>

namespace carnetix {

void TForm1::Despre1Click()
{
    m_about->exec();
}

void TForm1::Setariprogram1Click(QAction *sender)
{
    if (sender == Setariprogram1)
        m_form3->showPage(0);
    if (sender == SetariInternet1)
        m_form3->showPage(1);
    if (sender == Setariinterfata1)
        m_form3->showPage(2);
    m_form3->exec();
}

} // namespace carnetix
