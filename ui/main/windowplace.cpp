#include "ui/main/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace carnetix {

QRect placeOnScreen(const WantedPlace &wanted, const QRect &area)
{
    if (area.isEmpty())
        return QRect(int(std::clamp<qint64>(wanted.left, -32767, 32767)),
                     int(std::clamp<qint64>(wanted.top, -32767, 32767)),
                     int(std::clamp<qint64>(wanted.width, 1, 32767)),
                     int(std::clamp<qint64>(wanted.height, 1, 32767)));
    const qint64 width = std::clamp<qint64>(wanted.width, 1, area.width());
    const qint64 height = std::clamp<qint64>(wanted.height, 1, area.height());
    const qint64 left = std::clamp<qint64>(wanted.left, area.left(), qint64(area.left()) + area.width() - width);
    const qint64 top = std::clamp<qint64>(wanted.top, area.top(), qint64(area.top()) + area.height() - height);
    return QRect(int(left), int(top), int(width), int(height));
}

QRect availableAreaFor(const WantedPlace &wanted)
{
    const QPoint centre(int(std::clamp<qint64>(wanted.left + wanted.width / 2, INT_MIN / 2, INT_MAX / 2)),
                        int(std::clamp<qint64>(wanted.top + wanted.height / 2, INT_MIN / 2, INT_MAX / 2)));
    const QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize minimumClientSize(const QMargins &frame)
{
    constexpr int MinimumOuterWidth = 500;
    constexpr int MinimumOuterHeight = 150;
    return {MinimumOuterWidth - frame.left() - frame.right(), MinimumOuterHeight - frame.top() - frame.bottom()};
}

} // namespace carnetix
