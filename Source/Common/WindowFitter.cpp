/*
 * Fits program windows to their screen's work area as they appear. install puts one filter on the
 * application, and eventFilter sends each widget's Show event to fit. fit finds the screen under
 * the window's middle and shrinks the window to the room left after its frame. It then moves the
 * frame inside the area.
 */
#include "WindowFitter.h"

#include "DesktopScaling.h"
#include "WindowPositionModel.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

// Only top-level normal windows, dialogs, sheets and tools in a normal state qualify; popups,
// splash screens, and full-screen, maximized or minimized windows give false.
bool placedByUs(const QWidget *window)
{
    if (!window->isWindow())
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
    return !(
        window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
}

} // namespace

QScreen *WindowFitter::screenOf(const QWidget *window)
{
    QScreen *own = window->screen();
    // A window with no screen yet is judged against the primary screen.
    if (!own)
        return QGuiApplication::primaryScreen();
    const QPoint middle = window->frameGeometry().center();
    for (QScreen *sibling : own->virtualSiblings()) {
        if (sibling->geometry().contains(middle))
            return sibling;
    }
    return own;
}

QRect WindowFitter::areaOf(const QScreen *screen)
{
    return WorkArea::believed(screen->availableGeometry(), screen->geometry());
}

WindowFitter::WindowFitter(QObject *parent)
    : QObject(parent)
{ }

void WindowFitter::install()
{
    // The guarded pointer turns null if the filter is ever destroyed, so a later call installs a
    // new one; parenting the filter to the application deletes it along with the application.
    static QPointer<WindowFitter> installed;
    QCoreApplication *application = QCoreApplication::instance();
    if (installed || !application)
        return;
    installed = new WindowFitter(application);
    application->installEventFilter(installed);
}

void WindowFitter::fit(QWidget *window)
{
    if (!window || !placedByUs(window))
        return;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = areaOf(screen);
    // The frame the window manager puts round it takes room too.
    const QSize frame = DesktopScaling::expectedFrame(window).size() - window->size();
    const QSize room = area.size() - frame;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    // Measured again, since the resize changed the frame.
    const QRect placed = DesktopScaling::expectedFrame(window);
    const QPoint inside = WindowPositionModel::insideArea(placed.topLeft(), placed.size(), area);
    // A window left where the desktop puts it stays so, where that is on the screen.
    if (inside != placed.topLeft())
        DesktopScaling::moveFrameTo(window, inside);
}

bool WindowFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        fit(static_cast<QWidget *>(watched));
    // The event is never consumed, so the window still shows.
    return QObject::eventFilter(watched, event);
}
