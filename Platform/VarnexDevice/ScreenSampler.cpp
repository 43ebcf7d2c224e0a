#include "ScreenSampler.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

QColor ScreenSampler::centrePixel(int screenIndex)
{
    auto app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return QColor();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screenIndex < 0 || screenIndex >= screens.size())
        return QColor();
    QScreen *screen = screens.at(screenIndex);
    const QRect geometry = screen->geometry();
    const QPixmap grab = screen->grabWindow(
        0, geometry.x() + geometry.width() / 2, geometry.y() + geometry.height() / 2, 1, 1);
    if (grab.isNull())
        return QColor();
    return grab.toImage().pixelColor(0, 0);
}
