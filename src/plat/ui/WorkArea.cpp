/*
 * Returns the available geometry of the screen under a point, falling back to the primary screen,
 * or an empty Rect with neither.
 */
#include "plat/ui/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat {

Rect GetWorkArea(Point p)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(p.x, p.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return Rect::FromSize(area.x(), area.y(), area.width(), area.height());
}

}  // namespace plat
