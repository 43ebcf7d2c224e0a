/*
 * Answers tests' questions about a widget's window as the X server sees it. stateOf gives its X
 * screen, its position, its frame, the root's work area and its title; ownPicture gives its
 * pixels; centreOfScreen gives the colour at an X screen's centre; oneColour says whether a
 * picture is of one colour. stateOf and centreOfScreen open a connection of their own for each
 * call; ownPicture goes through Qt's screen.
 */
#include "XWindowCheck.h"

#include "XDesktop.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace XWindowCheck {

namespace {

// The X window the widget's window has now: QWidget::winId() keeps the first one, which is
// gone once the window was made again on another screen.
Window nativeWindow(QWidget *window)
{
    // windowHandle() must not be null; every caller here checks it first.
    return Window(window->windowHandle()->winId());
}

// Lets the unique_ptr close the connection on every return path.
struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

// A connection of the test's own, apart from Qt's, so that a question never disturbs Qt's queue.
std::unique_ptr<Display, DisplayCloser> connect()
{
    return std::unique_ptr<Display, DisplayCloser>(XOpenDisplay(nullptr));
}

} // namespace

WindowState stateOf(QWidget *window)
{
    WindowState state;
    auto display = connect();
    // Leaves `known` false without an X server, a widget or a native window.
    if (!display || !window || !window->windowHandle())
        return state;
    XSync(display.get(), False);
    XWindowAttributes attributes;
    const Window id = nativeWindow(window);
    if (!XGetWindowAttributes(display.get(), id, &attributes))
        return state;
    state.known = true;
    state.screen = XScreenNumberOfScreen(attributes.screen);
    state.root = attributes.root;
    state.inParent = QPoint(attributes.x, attributes.y);
    state.viewable = attributes.map_state == IsViewable;
    state.screenSize = QSize(WidthOfScreen(attributes.screen), HeightOfScreen(attributes.screen));
    int x = 0;
    int y = 0;
    Window child = 0;
    // The window's top-left in root coordinates, at its own size; left empty when the translation
    // fails.
    if (XTranslateCoordinates(display.get(), id, attributes.root, 0, 0, &x, &y, &child))
        state.geometry = QRect(x, y, attributes.width, attributes.height);
    state.frame = state.geometry;
    // Up to the child of the root the window is in.
    Window outer = id;
    // With a manager that reparents, this ends at its frame; without one, `outer` stays the window
    // and the frame equals the geometry.
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display.get(), outer, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            break;
        outer = parent;
    }
    XWindowAttributes frame;
    // The frame's outer edge takes in its border on each side: a 100x50 frame with border 2 whose
    // inside starts at 10,10 gives 8,8 104x54.
    if (outer != id && XGetWindowAttributes(display.get(), outer, &frame)
        && XTranslateCoordinates(display.get(), outer, attributes.root, 0, 0, &x, &y, &child))
        state.frame = QRect(x - frame.border_width, y - frame.border_width,
            frame.width + 2 * frame.border_width, frame.height + 2 * frame.border_width);
    const QList<unsigned long> area = XDesktop::property(display.get(), attributes.root,
        XInternAtom(display.get(), "_NET_WORKAREA", False), XA_CARDINAL, 4);
    // Values no X screen has are no work area.
    if (area.size() == 4 && std::all_of(area.cbegin(), area.cend(), [](unsigned long value) {
            // A work area of INT_MAX either way, as HUGE_PANEL sets it, leaves workArea empty.
            return value <= 65535;
        }))
        state.workArea = QRect(int(area.at(0)), int(area.at(1)), int(area.at(2)), int(area.at(3)));
    const Atom utf8 = XInternAtom(display.get(), "UTF8_STRING", False);
    const Atom netName = XInternAtom(display.get(), "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 4096 bytes of the title are read; the title stays
    // empty when the property is missing or has another type.
    if (XGetWindowProperty(
            display.get(), id, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data)
            == Success
        && data) {
        if (type == utf8 && format == 8)
            state.title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
        XFree(data);
    }
    return state;
}

QImage ownPicture(QWidget *window)
{
    // An empty image when the widget has no window or screen; the widget itself must not be null.
    QScreen *screen = window->windowHandle() ? window->windowHandle()->screen() : nullptr;
    if (!screen)
        return QImage();
    return screen->grabWindow(nativeWindow(window)).toImage();
}

QColor centreOfScreen(int screen)
{
    auto display = connect();
    // A screen number the server does not have gives an invalid QColor.
    if (!display || screen < 0 || screen >= ScreenCount(display.get()))
        return QColor();
    XSync(display.get(), False);
    XImage *image = XGetImage(display.get(), RootWindow(display.get(), screen),
        DisplayWidth(display.get(), screen) / 2, DisplayHeight(display.get(), screen) / 2, 1, 1,
        AllPlanes, ZPixmap);
    if (!image)
        return QColor();
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const Visual *visual = DefaultVisual(display.get(), screen);
    // Scales a channel from its mask to 0–255: for mask 0xf800 (shift 11, 31 steps), the value 16
    // gives 16*255/31 = 131; a zero mask gives 0.
    const auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0;
    };
    const QColor colour(
        channel(visual->red_mask), channel(visual->green_mask), channel(visual->blue_mask));
    XDestroyImage(image);
    return colour;
}

bool oneColour(const QImage &picture)
{
    // A null picture counts as one colour; pixels are compared as whole QRgb values, alpha
    // included.
    if (picture.isNull())
        return true;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first)
                return false;
        }
    return true;
}

} // namespace XWindowCheck
