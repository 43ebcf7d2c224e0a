#include "WindowPlacement.h"

#include "MessageBoxFit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>

#include <xcb/xproto.h>

const QEvent::Type WindowPlacement::FitEvent = QEvent::Type(QEvent::registerEventType());

namespace {

// Set on a shown window until it is first exposed: a manager that frames it without telling is
// met then.
const char FIT_WHEN_EXPOSED[] = "tintoroFitWhenExposed";
const char SCREEN_WATCHED[] = "tintoroScreenWatched";

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The root window of the screen's X screen; 0 off X.
unsigned long rootOf(const QScreen *screen)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!screen || !native || !onX())
        return 0;
    return reinterpret_cast<quintptr>(
        native->nativeResourceForScreen("rootwindow", const_cast<QScreen *>(screen)));
}

// A screen in the X server's pixels, and the scale between those and Qt's; Qt keeps a screen's
// corner where the server has it.
QRect pixelsOf(const QScreen *screen)
{
    return screen->handle() ? screen->handle()->geometry() : screen->geometry();
}

// The believed area in the server's pixels; off X, what the platform gives.
QRect pixelArea(const QScreen *screen)
{
    const unsigned long root = rootOf(screen);
    if (!root)
        return screen->handle() ? screen->handle()->availableGeometry()
                                : screen->availableGeometry();
    return WindowPlacement::believedArea(
        XDesktop::workArea(root), XDesktop::panels(root), pixelsOf(screen));
}

// A window's frame in the server's pixels: as its manager tells it, else as Qt found it, else
// as the manager announced it for a window not shown yet.
QMargins pixelFrame(const QWidget *window, const QScreen *screen)
{
    QMargins frame;
    const QWindow *handle = window->windowHandle();
    const bool made = handle && handle->handle();
    // Made already: winId() would not make it now.
    bool known = made && onX() && XDesktop::frameOf(handle->winId(), &frame);
    if (!known && made) {
        frame = handle->handle()->frameMargins();
        known = !frame.isNull();
    }
    if (!known)
        frame = XDesktop::announcedFrame(rootOf(screen));
    return WindowPlacement::believedFrame(frame, pixelsOf(screen).size());
}

// In Qt's pixels: a frame's part of one is a whole one, and an area keeps its whole ones.
// Through a scale of a fraction, a window's far edge may come out a server's pixel further than
// Qt counts it: a pixel is kept spare there.
QMargins logicalFrame(const QMargins &frame, double ratio)
{
    const auto side = [ratio](int pixels) { return int(std::ceil(pixels / ratio - 1e-9)); };
    return QMargins(
        side(frame.left()), side(frame.top()), side(frame.right()), side(frame.bottom()));
}

QRect logicalArea(const QRect &area, const QScreen *screen)
{
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = pixelsOf(screen).topLeft();
    const auto from = [ratio](int pixels) { return int(std::ceil(pixels / ratio - 1e-9)); };
    const auto to = [ratio](int pixels) { return int(std::floor(pixels / ratio + 1e-9)); };
    const int spare = ratio == std::floor(ratio) ? 0 : 1;
    const QPoint start = area.topLeft() - origin;
    const QPoint end = area.bottomRight() + QPoint(1, 1) - origin;
    return QRect(origin + QPoint(from(start.x()), from(start.y())),
        origin + QPoint(to(end.x()) - 1 - spare, to(end.y()) - 1 - spare));
}

QMargins frameMargins(const QWidget *window, const QScreen *screen)
{
    if (!screen || !WindowPlacement::places(window))
        return QMargins();
    return logicalFrame(pixelFrame(window, screen), screen->devicePixelRatio());
}

// Managers keep a window where it asks to be and put their frame round it: the window moves as
// far as its frame is to.
void moveBy(QWidget *window, const QPoint &shift)
{
    if (shift.isNull())
        return;
    // Until it is made, Qt takes a window's corner for its frame's, and puts the window itself
    // there when it knows no frame yet: the window itself is placed.
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->setGeometry(QRect(window->geometry().topLeft() + shift, window->size()));
    else
        window->move(window->pos() + shift);
}

QWidget *widgetOf(const QWindow *handle)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowHandle() == handle)
            return window;
    }
    return nullptr;
}

} // namespace

WindowPlacement::WindowPlacement(QObject *parent)
    : QObject(parent)
{ }

void WindowPlacement::install()
{
    static QPointer<WindowPlacement> installed;
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (installed || !application)
        return;
    installed = new WindowPlacement(application);
    application->installEventFilter(installed);
    application->installNativeEventFilter(installed);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        installed->watchScreen(screen);
    connect(application, &QGuiApplication::screenAdded, installed, &WindowPlacement::watchScreen);
}

bool WindowPlacement::places(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    // No manager frames these, and their own code places them: the tray's icon, the splash, the
    // patch windows, the notification.
    if (window->windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint))
        return false;
    return !(
        window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
}

void WindowPlacement::fit(QWidget *window)
{
    if (!places(window))
        return;
    // Qt takes any event of its own kind for handled: a window that fits itself accepts it.
    QEvent fitEvent(FitEvent);
    fitEvent.ignore();
    QCoreApplication::sendEvent(window, &fitEvent);
    if (fitEvent.isAccepted())
        return;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QSize room = roomOn(window, screen);
    // A box fixes its own size: where that is too large, its text scrolls instead. Qt centred it
    // over its window at the size it had; it stays centred there.
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        const QPoint centre = box->geometry().center();
        MessageBoxFit::fit(box, room);
        if (!box->testAttribute(Qt::WA_Moved)) {
            moveBy(box, centre - box->geometry().center());
            box->setAttribute(Qt::WA_Moved, false);
        }
    }
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    moveInside(window, screen);
}

QScreen *WindowPlacement::screenOf(const QWidget *window)
{
    QScreen *own = window->screen();
    if (!own)
        return QGuiApplication::primaryScreen();
    const QPoint middle = frameOf(window).center();
    const QList<QScreen *> siblings = own->virtualSiblings();
    for (QScreen *sibling : siblings) {
        if (sibling->geometry().contains(middle))
            return sibling;
    }
    return own;
}

QRect WindowPlacement::areaOf(const QScreen *screen)
{
    return logicalArea(pixelArea(screen), screen);
}

QRect WindowPlacement::frameOf(const QWidget *window)
{
    if (!places(window))
        return window->frameGeometry();
    return window->geometry().marginsAdded(frameMargins(window, window->screen()));
}

QSize WindowPlacement::roomOn(const QWidget *window, const QScreen *screen)
{
    const QMargins frame = frameMargins(window, screen);
    return areaOf(screen).size()
        - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void WindowPlacement::moveFrameTo(QWidget *window, const QPoint &corner)
{
    moveBy(window, corner - frameOf(window).topLeft());
}

void WindowPlacement::moveInside(QWidget *window, const QScreen *screen)
{
    if (!places(window))
        return;
    if (!screen)
        screen = screenOf(window);
    if (!screen)
        return;
    const QRect frame = window->geometry().marginsAdded(frameMargins(window, screen));
    // Qt centres a dialog again at its next showing unless it was placed on purpose: it still
    // does where it was only moved inside.
    const bool placedOnPurpose = window->testAttribute(Qt::WA_Moved);
    moveBy(window, inside(frame, areaOf(screen)) - frame.topLeft());
    window->setAttribute(Qt::WA_Moved, placedOnPurpose);
}

QRect WindowPlacement::believedArea(
    const QRect &announced, const QList<XDesktop::Panel> &panels, const QRect &screen)
{
    if (screen.isEmpty())
        return announced;
    const auto believable = [&screen](const QRect &area) {
        return area.width() * 2 >= screen.width() && area.height() * 2 >= screen.height();
    };
    const QRect inside = announced & screen;
    if (!announced.isEmpty() && believable(inside))
        return inside;
    // No work area, or none that can be believed: the screen less what its panels keep.
    QRect area = screen;
    for (const XDesktop::Panel &panel : panels) {
        const QRect strip = panel.strip & screen;
        if (strip.isEmpty())
            continue;
        switch (panel.edge) {
        case Qt::LeftEdge:
            area.setLeft(qMax(area.left(), strip.right() + 1));
            break;
        case Qt::RightEdge:
            area.setRight(qMin(area.right(), strip.left() - 1));
            break;
        case Qt::TopEdge:
            area.setTop(qMax(area.top(), strip.bottom() + 1));
            break;
        case Qt::BottomEdge:
            area.setBottom(qMin(area.bottom(), strip.top() - 1));
            break;
        }
    }
    return believable(area) ? area : screen;
}

QMargins WindowPlacement::believedFrame(const QMargins &frame, const QSize &screen)
{
    const bool believable = (frame.left() + frame.right()) * 2 <= screen.width()
        && (frame.top() + frame.bottom()) * 2 <= screen.height();
    return believable ? frame : QMargins();
}

QPoint WindowPlacement::inside(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame.topLeft();
    const auto along = [](int position, int length, int start, int room) {
        return length >= room ? start : qBound(start, position, start + room - length);
    };
    return QPoint(along(frame.x(), frame.width(), area.left(), area.width()),
        along(frame.y(), frame.height(), area.top(), area.height()));
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // A window's own Show comes before it is mapped, and after the widget's: Qt has placed a
    // dialog over its window by then.
    if (!watched->isWindowType()
        || (event->type() != QEvent::Show && event->type() != QEvent::Expose))
        return QObject::eventFilter(watched, event);
    auto *handle = static_cast<QWindow *>(watched);
    if (event->type() == QEvent::Expose) {
        if (handle->property(FIT_WHEN_EXPOSED).toBool() && handle->isExposed()) {
            handle->setProperty(FIT_WHEN_EXPOSED, false);
            fitLater(widgetOf(handle));
        }
        return QObject::eventFilter(watched, event);
    }
    // Unset, a window's base size reaches its manager as -1 once scaled, which a manager may
    // read as 65535 (fluxbox, whose window then fails to get its buffer).
    if (handle->baseSize().width() < 0 || handle->baseSize().height() < 0)
        handle->setBaseSize(QSize(0, 0));
    QWidget *window = widgetOf(handle);
    if (!places(window))
        return QObject::eventFilter(watched, event);
    fit(window);
    handle->setProperty(FIT_WHEN_EXPOSED, true);
    if (!handle->property(SCREEN_WATCHED).toBool()) {
        handle->setProperty(SCREEN_WATCHED, true);
        connect(
            handle, &QWindow::screenChanged, this, [this, handle] { fitLater(widgetOf(handle)); });
    }
    return QObject::eventFilter(watched, event);
}

bool WindowPlacement::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    // The frame a window manager put round a window, or changed, once it is shown: fitted for
    // once Qt has taken in the rest of the manager's news.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->atom != XDesktop::frameAtom())
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const QWindow *handle = window->windowHandle();
        if (window->isVisible() && handle && handle->handle() && handle->winId() == change->window)
            fitLater(window);
    }
    return false;
}

void WindowPlacement::watchScreen(QScreen *screen)
{
    tellQt(screen);
    // A panel that comes, or goes, changes the room windows have there.
    connect(screen, &QScreen::availableGeometryChanged, this, [this, screen] {
        tellQt(screen);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->isVisible() && places(window) && screenOf(window) == screen)
                fitLater(window);
        }
    });
}

void WindowPlacement::tellQt(QScreen *screen)
{
    // Qt takes the announced work area as it is: where that is not believed, its menus would
    // open within it, one pixel wide at a far corner.
    if (!onX() || !screen->handle())
        return;
    QWindowSystemInterface::handleScreenGeometryChange(screen, pixelsOf(screen), pixelArea(screen));
}

void WindowPlacement::fitLater(QWidget *window)
{
    QMetaObject::invokeMethod(
        this,
        [window = QPointer<QWidget>(window)] {
            if (window && window->isVisible())
                fit(window);
        },
        Qt::QueuedConnection);
}
