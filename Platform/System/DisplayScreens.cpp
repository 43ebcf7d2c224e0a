/*
 * Maps Qt screens to stable screen numbers: with at most one X screen a number is the screen's
 * position in QGuiApplication::screens(), and with several it is the X screen number found by
 * probing. The X server's screen count and default screen are read once into a process-wide
 * XServer record, and probed numbers are cached per QScreen until that screen is destroyed. Every
 * public method first checks that it runs on the GUI thread of a QGuiApplication, and otherwise
 * returns nullptr, -1 or an empty list. screenOf and screenOfDisplay go from a DisplayDescription
 * through numberOf to the matching QScreen.
 */
#include "DisplayScreens.h"

#include "DisplayDescription.h"
#include "IDisplayList.h"
#include "SystemServices.h"
#include "X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>

#include <X11/Xlib.h>

namespace {

// Answers about the X server, filled lazily by readServer and shared by every caller through
// server().
struct XServer
{
    // Set once the server has been queried, even when that failed, so a missing X server is not
    // asked again.
    bool read = false;
    int screenCount = 0; // 0 without X
    int defaultScreen = -1;
    // The probed X screen number of each Qt screen; an entry is removed when its screen is
    // destroyed.
    QHash<const QScreen *, int> xScreenOf;
};

// A function-local static, so one record lives for the whole process and is built on first use.
XServer &server()
{
    static XServer known;
    return known;
}

// True only in a QGuiApplication (not a plain QCoreApplication) and on the thread that owns it,
// where QScreen and QWindow may be used.
bool onGuiThread()
{
    auto app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

const XServer &readServer()
{
    XServer &known = server();
    if (known.read)
        return known;
    // Marked before the checks below, so a non-xcb platform or a failed connection is remembered
    // with screenCount left at 0.
    known.read = true;
    // Only the xcb platform draws through X; under Wayland or offscreen, X screens play no part
    // even if an X server is reachable.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return known;
    X11Connection connection;
    if (!connection.isOpen())
        return known;
    known.screenCount = ScreenCount(connection.display());
    known.defaultScreen = DefaultScreen(connection.display());
    return known;
}

bool severalXScreens()
{
    return readServer().screenCount > 1;
}

// The X screen a Qt screen is on: the root of a window made on it and never shown. Qt tells
// no screen's X screen number, and its list order depends on where the program started.
int probeXScreen(QScreen *screen)
{
    // A separate X connection from Qt's; with none open the screen's X number stays unknown (-1).
    X11Connection connection;
    if (!connection.isOpen())
        return -1;
    // A native window is created on the screen but never shown, and it is destroyed on return.
    QWindow probe(screen);
    probe.create();
    const auto window = Window(probe.winId());
    // A round trip on Qt's own connection: the server has made the window before ours asks.
    QCursor::pos(screen);
    Display *display = connection.display();
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    // XQueryTree reports the root of the window's tree; a failed query gives -1.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return -1;
    // Xlib allocates the child list and the caller frees it; only the root is needed here.
    if (children)
        XFree(children);
    // The X screen whose root window is that root is the screen's number.
    for (int number = 0; number < ScreenCount(display); ++number) {
        if (RootWindow(display, number) == root)
            return number;
    }
    return -1;
}

// Hits are cached, but a failed probe (-1) is not, so a later call probes again.
int xScreenOf(QScreen *screen)
{
    XServer &known = server();
    const auto cached = known.xScreenOf.constFind(screen);
    if (cached != known.xScreenOf.constEnd())
        return cached.value();
    const int number = probeXScreen(screen);
    if (number < 0)
        return -1;
    known.xScreenOf.insert(screen, number);
    // Dropping the entry on destruction keeps a later QScreen at the same address from inheriting
    // a stale number.
    QObject::connect(screen, &QObject::destroyed, QCoreApplication::instance(),
        [screen] { server().xScreenOf.remove(screen); });
    return number;
}

} // namespace

QScreen *DisplayScreens::screen(int number)
{
    if (number < 0 || !onGuiThread())
        return nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        // When several screens share a number (monitors of one X screen), the first in Qt's order
        // is returned.
        if (numberOf(screen) == number)
            return screen;
    }
    return nullptr;
}

int DisplayScreens::numberOf(const QScreen *screen)
{
    if (!screen || !onGuiThread())
        return -1;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Used only to look the pointer up; a screen not in Qt's list gives -1.
    const int position = screens.indexOf(const_cast<QScreen *>(screen));
    if (position < 0)
        return -1;
    // Example: three monitors on one X screen get 0, 1 and 2 by position; with two X screens, both
    // monitors of X screen 1 get 1.
    return severalXScreens() ? xScreenOf(screens.at(position)) : position;
}

QList<QScreen *> DisplayScreens::onDefaultXScreen()
{
    if (!onGuiThread())
        return {};
    QList<QScreen *> screens = QGuiApplication::screens();
    if (severalXScreens()) {
        const int defaultScreen = readServer().defaultScreen;
        // Drops every screen not on the default X screen, including any whose probe failed and
        // gave -1.
        screens.erase(std::remove_if(screens.begin(), screens.end(),
                          [defaultScreen](QScreen *s) { return xScreenOf(s) != defaultScreen; }),
            screens.end());
    }
    QScreen *primary = QGuiApplication::primaryScreen();
    // Moves the primary to the front and keeps the others in Qt's order: [A, B, C] with primary C
    // gives [C, A, B].
    std::stable_partition(
        screens.begin(), screens.end(), [primary](QScreen *s) { return s == primary; });
    return screens;
}

QScreen *DisplayScreens::screenOf(const DisplayDescription &display)
{
    if (display.screenNumber < 0 || !onGuiThread())
        return nullptr;
    // The fallback when no screen of that number bears the display's screenName.
    QScreen *first = nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (numberOf(screen) != display.screenNumber)
            continue;
        if (screen->name() == display.screenName)
            return screen;
        if (!first)
            first = screen;
    }
    return first;
}

QScreen *DisplayScreens::screenOfDisplay(int displayId)
{
    if (displayId < 0 || !onGuiThread())
        return nullptr;
    // The whole list is fetched on each call and searched by id.
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    for (const DisplayDescription &display : displays) {
        if (display.id == displayId)
            return screenOf(display);
    }
    return nullptr;
}
