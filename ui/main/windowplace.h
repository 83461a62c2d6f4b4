#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace carnetix {

// A window's outer position and size as read from the phone book, each
// value as written (any 32-bit number).
struct WantedPlace {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
};

// The place nearest to the wanted one on which the whole window lies inside
// area (a screen's available part): no larger than the area, moved in from
// its edges. A window saved on a larger screen, or under a larger scale
// factor, thus comes back whole and visible.
QRect placeOnScreen(const WantedPlace &wanted, const QRect &area);

// The available part of the screen under the wanted place's centre, or of
// the primary screen when no screen is there.
QRect availableAreaFor(const WantedPlace &wanted);

// The main window's smallest inside for its frame: the outer size stays at
// least 500 x 150.
QSize minimumClientSize(const QMargins &frame);

} // namespace carnetix
