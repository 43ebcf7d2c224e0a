#include "DesktopScaling.h"

#include "X11Connection.h"
#include "XFrameExtents.h"
#include "XScreenAreas.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QPair>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <cmath>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

const QSize DesktopScaling::CALIBRATION_WINDOW(980, 700);
const QSize DesktopScaling::TRAY_WINDOW(684, 517);

namespace {

const char FONT_DPI[] = "QT_FONT_DPI";
const char SCREEN_FACTORS[] = "QT_SCREEN_SCALE_FACTORS";
const char USER_FACTOR[] = "QT_SCALE_FACTOR";

// What followDesktop put into the environment, by name, with what was there before (null for
// nothing), to be put back once Qt has read it.
QList<QPair<QByteArray, QByteArray>> &handedOver()
{
    static QList<QPair<QByteArray, QByteArray>> values;
    return values;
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
    handedOver().append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    qputenv(name, value);
}

// The frames window managers announced at start, by screen name; the largest where screens share
// a name.
QHash<QString, QMargins> &announcedFrames()
{
    static QHash<QString, QMargins> frames;
    return frames;
}

void rememberFrames(const QList<XScreenAreas::Screen> &screens)
{
    for (const XScreenAreas::Screen &screen : screens) {
        QMargins &frame = announcedFrames()[screen.name];
        frame = QMargins(qMax(frame.left(), screen.frame.left()),
            qMax(frame.top(), screen.frame.top()), qMax(frame.right(), screen.frame.right()),
            qMax(frame.bottom(), screen.frame.bottom()));
    }
}

// Qt takes a factor per screen name; screens of one name (X screens of a virtual server) share
// the smallest. `scaled`: whether any screen is given another factor than 1.
QByteArray screenFactors(
    const QList<XScreenAreas::Screen> &screens, int dpi, const QSize &largestWindow, bool *scaled)
{
    QHash<QString, double> factors;
    QStringList order;
    for (const XScreenAreas::Screen &screen : screens) {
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
    *scaled = false;
    for (const QString &name : qAsConst(order)) {
        // Qt's separators cannot be part of a name it is given.
        if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char(';')))
            continue;
        if (!text.isEmpty())
            text += ';';
        text += name.toUtf8() + '=' + QByteArray::number(factors.value(name), 'f', 4);
        *scaled = *scaled || !qFuzzyCompare(factors.value(name), 1.0);
    }
    return text;
}

// The factor the user gave Qt for every window, 0 for none.
double userFactor()
{
    bool valid = false;
    const double factor = qEnvironmentVariable(USER_FACTOR).toDouble(&valid);
    return valid && factor > 0 ? factor : 0;
}

// The frame the window manager has put round the window, where it says so on X, in the window's
// own pixels; false where it has not.
bool frameOnX(const QWidget *window, QMargins *frame)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || !handle->handle() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QMargins onServer;
    // Made already: winId() would not make it now.
    if (!XFrameExtents::read(handle->winId(), &onServer))
        return false;
    // The server counts the screen's pixels; a part of one is a whole one of the frame.
    const double ratio = qMax(1.0, window->devicePixelRatioF());
    const auto side = [ratio](int pixels) { return int(std::ceil(pixels / ratio - 0.001)); };
    *frame = QMargins(side(onServer.left()), side(onServer.top()), side(onServer.right()),
        side(onServer.bottom()));
    return true;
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
    // The frames are wanted whatever the scale: the main window is placed with them.
    const QList<XScreenAreas::Screen> screens
        = onX() ? XScreenAreas::read() : QList<XScreenAreas::Screen>();
    rememberFrames(screens);
    // A factor of the user's own stands in for the desktop's, and is lowered on a screen too
    // small for it like the desktop's.
    const double own = userFactor();
    const int dpi = own > 0 ? qRound(own * 96) : desktopResolution();
    if (dpi <= 0)
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Qt rounds 1.25 down and 1.5 up by default: texts would be cut, or windows too big for
    // their screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Factors the user gave Qt for each screen stand.
    if (qEnvironmentVariableIsSet(SCREEN_FACTORS))
        return;
    // Qt would scale by the user's factor on top of the screens' own.
    if (own > 0)
        handOver(USER_FACTOR, "1");
    // Every screen at that resolution, whatever its own root says; a screen Qt names none of
    // ours takes it from here.
    if (qgetenv(FONT_DPI) != QByteArray::number(dpi))
        handOver(FONT_DPI, QByteArray::number(dpi));
    if (onX()) {
        bool scaled = false;
        const QByteArray factors = screenFactors(screens, dpi, largestWindow, &scaled);
        if (!factors.isEmpty())
            handOver(SCREEN_FACTORS, factors);
        // Qt passes over factors of 1 unless some screen is scaled, and scales by the fonts'
        // resolution instead: where no screen has room for more than the 96 dpi look, the fonts
        // are laid out for it.
        if (!factors.isEmpty() && !scaled)
            handOver(FONT_DPI, "96");
    }
}

QRect DesktopScaling::expectedFrame(const QWidget *window)
{
    const QRect inner = window->geometry();
    QMargins frame;
    if (!frameOnX(window, &frame)) {
        const QRect known = window->frameGeometry();
        if (known != inner)
            return known;
        // Not framed yet: where the window manager will put it, round the window where it is.
        const QScreen *screen = window->screen();
        frame = screen ? announcedFrames().value(screen->name()) : QMargins();
    }
    return inner.marginsAdded(frame);
}

void DesktopScaling::moveFrameTo(QWidget *window, const QPoint &corner)
{
    // Managers keep a window where it asks to be and put their frame round it: the window moves
    // as far as its frame is to.
    const QPoint shift = corner - expectedFrame(window).topLeft();
    // Until it is made, Qt takes a window's corner for its frame's, and puts the window itself
    // there when it knows no frame yet: the window itself is placed.
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->setGeometry(QRect(window->geometry().topLeft() + shift, window->size()));
    else
        window->move(window->pos() + shift);
}

void DesktopScaling::applicationMade()
{
    // Last handed over first: what was there before the first.
    for (int i = handedOver().size() - 1; i >= 0; --i) {
        const QPair<QByteArray, QByteArray> &value = handedOver().at(i);
        if (value.second.isNull())
            qunsetenv(value.first.constData());
        else
            qputenv(value.first.constData(), value.second);
    }
    handedOver().clear();
}
