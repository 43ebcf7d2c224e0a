#include "DesktopScaling.h"

#include "X11Connection.h"

#include <QByteArray>
#include <QGuiApplication>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

// As Qt reads it from the resources desktops and xrdb set on the root window.
int xftDpi()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return 0;
    X11Connection connection;
    if (!connection.isOpen())
        return 0;
    const QByteArray resources(XResourceManagerString(connection.display()));
    const QByteArray key("Xft.dpi:\t");
    for (const QByteArray &line : resources.split('\n')) {
        if (line.startsWith(key))
            return qMax(0, line.mid(key.size()).toInt());
    }
    return 0;
}

} // namespace

int DesktopScaling::desktopResolution()
{
    const int forced = qEnvironmentVariableIntValue("QT_FONT_DPI");
    return forced > 0 ? forced : xftDpi();
}

void DesktopScaling::followDesktop()
{
    if (desktopResolution() <= 0)
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Qt rounds 1.25 down and 1.5 up by default: texts would be cut, or windows too big for
    // their screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
