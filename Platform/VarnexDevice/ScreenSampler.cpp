/*
 * Grabs one pixel at the centre of the numbered screen and returns its colour.
 */
#include "ScreenSampler.h"

#include <DisplayScreens.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>

QColor ScreenSampler::centrePixel(int screenNumber)
{
    QScreen *screen = DisplayScreens::screen(screenNumber);
    if (!screen)
        return QColor();
    const QRect geometry = screen->geometry();
    const QPixmap grab = screen->grabWindow(
        0, geometry.x() + geometry.width() / 2, geometry.y() + geometry.height() / 2, 1, 1);
    // A failed grab yields an invalid colour.
    if (grab.isNull())
        return QColor();
    return grab.toImage().pixelColor(0, 0);
}
