#pragma once

#include <QFont>

class QWidget;

namespace carnetix {

// The design's fonts. Where they are missing, a font of like widths stands
// in, so captions stay inside the places made for them.
QFont tahoma(int pixels = 11, bool bold = false, bool italic = false);
QFont msSansSerif();  // the settings dialog's

// The widget's selection looks the same while the focus is elsewhere.
void keepSelectionVisible(QWidget *widget);

} // namespace carnetix
