#include "DesktopScaling.h"

#include "X11Connection.h"
#include "XScreenAreas.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <cmath>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

const QSize DesktopScaling::CALIBRATION_WINDOW(980, 700);
const QSize DesktopScaling::TRAY_WINDOW(684, 517);

namespace {

const char FONT_DPI[] = "QT_FONT_DPI";
const char SCREEN_FACTORS[] = "QT_SCREEN_SCALE_FACTORS";

// What followDesktop put into the environment, to be taken out once Qt has read it.
QList<QByteArray> &handedOver()
{
    static QList<QByteArray> names;
    return names;
}

bool onX()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

// As xrdb writes them by default: once for the whole display, in the resources of screen 0's
// root window, which Xlib reads at the connection's start. Qt reads them from each X screen's own
// root, and so misses them on every other screen.
int xftDpi()
{
    if (!onX())
        return 0;
    X11Connection connection;
    if (!connection.isOpen())
        return 0;
    const QByteArray resources(XResourceManagerString(connection.display()));
    const QByteArray key("Xft.dpi:");
    for (const QByteArray &line : resources.split('\n')) {
        if (line.startsWith(key))
            return qMax(0, int(line.mid(key.size()).trimmed().toDouble()));
    }
    return 0;
}

void handOver(const char *name, const QByteArray &value)
{
    qputenv(name, value);
    handedOver().append(name);
}

// The frames window managers announced at start, by screen name; the largest where screens share
// a name.
QHash<QString, QMargins> &announcedFrames()
{
    static QHash<QString, QMargins> frames;
    return frames;
}

// Qt takes a factor per screen name; screens of one name (X screens of a virtual server) share
// the smallest.
QByteArray screenFactors(int dpi, const QSize &largestWindow)
{
    QHash<QString, double> factors;
    QStringList order;
    for (const XScreenAreas::Screen &screen : XScreenAreas::read()) {
        QMargins &frame = announcedFrames()[screen.name];
        frame = QMargins(qMax(frame.left(), screen.frame.left()),
            qMax(frame.top(), screen.frame.top()), qMax(frame.right(), screen.frame.right()),
            qMax(frame.bottom(), screen.frame.bottom()));
        // The window manager's frame round the window takes room too.
        const QSize room = screen.available.size()
            - QSize(screen.frame.left() + screen.frame.right(),
                screen.frame.top() + screen.frame.bottom());
        const double factor = DesktopScaling::scaleFor(dpi, room, largestWindow);
        if (!factors.contains(screen.name))
            order << screen.name;
        factors[screen.name] = qMin(factors.value(screen.name, factor), factor);
    }
    QByteArray text;
    for (const QString &name : qAsConst(order)) {
        // Qt's separators cannot be part of a name it is given.
        if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char(';')))
            continue;
        if (!text.isEmpty())
            text += ';';
        text += name.toUtf8() + '=' + QByteArray::number(factors.value(name), 'f', 4);
    }
    return text;
}

} // namespace

int DesktopScaling::desktopResolution()
{
    const int forced = qEnvironmentVariableIntValue(FONT_DPI);
    return forced > 0 ? forced : xftDpi();
}

double DesktopScaling::scaleFor(int dpi, const QSize &available, const QSize &largestWindow)
{
    const double asked = dpi / 96.0;
    if (asked <= 1.0 || available.isEmpty() || largestWindow.isEmpty())
        return asked;
    const double room = qMin(available.width() / double(largestWindow.width()),
        available.height() / double(largestWindow.height()));
    // In thousandths, down: a window's size rounded up must still fit.
    return qBound(1.0, std::floor(qMin(asked, room) * 1000.0) / 1000.0, asked);
}

void DesktopScaling::followDesktop(const QSize &largestWindow)
{
    const int dpi = desktopResolution();
    if (dpi <= 0)
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Qt rounds 1.25 down and 1.5 up by default: texts would be cut, or windows too big for
    // their screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Factors the user gave Qt stand.
    if (qEnvironmentVariableIsSet(SCREEN_FACTORS) || qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    // Every screen at the desktop's resolution, whatever its own root says; a screen Qt names
    // none of ours takes it from here.
    if (!qEnvironmentVariableIsSet(FONT_DPI))
        handOver(FONT_DPI, QByteArray::number(dpi));
    if (onX()) {
        const QByteArray factors = screenFactors(dpi, largestWindow);
        if (!factors.isEmpty())
            handOver(SCREEN_FACTORS, factors);
    }
}

QRect DesktopScaling::expectedFrame(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QScreen *screen = window->screen();
    if (frame != window->geometry() || !screen)
        return frame;
    // Where the window manager will put it: the frame's corner where the window's is now.
    const QMargins announced = announcedFrames().value(screen->name());
    return QRect(frame.topLeft(),
        frame.size()
            + QSize(announced.left() + announced.right(), announced.top() + announced.bottom()));
}

void DesktopScaling::applicationMade()
{
    for (const QByteArray &name : qAsConst(handedOver()))
        qunsetenv(name.constData());
    handedOver().clear();
}
