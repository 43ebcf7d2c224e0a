/*
 * Places the active window on a monitor chosen by display name. setMonitorsInfo supplies the
 * MonitorInfo list that maps names to indices. IQtWrapper supplies the screen areas, the active
 * window and each screen's desktop. setWindowPosition centres the window's frame on the chosen
 * screen and keeps it inside that screen's area. The MainWindowTofLeft family and
 * setMainWindowPosition instead treat the screens as stacked top to bottom, adding heights to
 * reach a screen. Both setters return false only when no monitors have been given.
 */
#include "WindowPositionModel.h"

#include "IQtWrapper.h"
#include "MonitorInfo.h"
#include "QtWrapper.h"
#include "WindowPlacement.h"

#include <QWidget>

WindowPositionModel::WindowPositionModel(IQtWrapper &qtWrapper)
    : _qtWrapper(qtWrapper)
{ }

void WindowPositionModel::setMonitorsInfo(const QList<MonitorInfo *> &monitors)
{
    _monitors = monitors;
}

// Matches monitorDisplayName; the last match wins, and -1 means none matched.
int WindowPositionModel::getSelectedMonitorIndex(const QString &name)
{
    int index = -1;
    for (const MonitorInfo *monitor : qAsConst(_monitors)) {
        if (monitor->monitorDisplayName == name)
            index = monitor->monitorIndex;
    }
    return index;
}

// Returns displayName, not the monitorDisplayName matched above; the last match wins, and the
// result is empty when none matches.
QString WindowPositionModel::getMonitorNameFromIndex(int index)
{
    QString name;
    for (const MonitorInfo *monitor : qAsConst(_monitors)) {
        if (monitor->monitorIndex == index)
            name = monitor->displayName;
    }
    return name;
}

QRect WindowPositionModel::screenArea(int index)
{
    // If the primary index is also outside the list, value() gives an empty QRect.
    const QList<QRect> areas = _qtWrapper.availableScreenGeometries();
    if (index >= 0 && index < areas.size())
        return areas.at(index);
    // As Qt's desktop answers for a screen it does not have: the primary screen.
    return areas.value(_qtWrapper.primaryScreenIndex());
}

QPoint WindowPositionModel::getWindowTopLeftCoordinates(int index)
{
    // Any negative index, such as that of a name with no monitor, gives the origin.
    if (index < 0)
        return QPoint(0, 0);
    return screenArea(index).topLeft();
}

QPoint WindowPositionModel::getWindowTopLeftCoordinates(const QString &name)
{
    return getWindowTopLeftCoordinates(getSelectedMonitorIndex(name));
}

void WindowPositionModel::setTopLeftPositionFromScreenIndex(QWidget *widget, int index)
{
    if (widget)
        widget->move(getWindowTopLeftCoordinates(index));
}

bool WindowPositionModel::setWindowPosition(const QString &name)
{
    // Without monitors nothing is tried; with no active window the method still reports success.
    if (_monitors.isEmpty())
        return false;
    const int index = getSelectedMonitorIndex(name);
    QWidget *window = _qtWrapper.getActiveWindow();
    if (!window)
        return true;
    const QList<QRect> areas = _qtWrapper.availableScreenGeometries();
    // The window's current screen, which is used when the window cannot move to the chosen one.
    int screen = screenOfWindow(window, areas);
    // The display's own screen, which need not be the one at its index in Qt's list; a display
    // on no screen, or no display of that name, gets the primary screen.
    int chosen = index >= 0 ? _qtWrapper.displayScreenIndex(index) : -1;
    if (chosen < 0 || chosen >= areas.size())
        chosen = _qtWrapper.primaryScreenIndex();
    const QRect framed = WindowPlacement::frameOf(window);
    QPoint topLeft = framed.topLeft();
    // A window reaches another X screen only by being made anew there: where the display is on
    // one, the window stays where it is.
    if (sameDesktop(chosen, screen)) {
        const QRect area = areas.value(chosen);
        // The frame is centred, not the window inside it.
        const QSize frame = framed.size();
        // A negative index, which picked the primary screen, centres from the origin rather than
        // from that screen's corner. For example, an area of 1920x1040 at (1920,0) and an 800x600
        // frame give (2480,220).
        const QPoint corner = index < 0 ? QPoint(0, 0) : area.topLeft();
        topLeft = corner
            + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
        screen = chosen;
    }
    // With the frame the window manager has announced, where it has not put it round yet.
    WindowPlacement::moveFrameTo(
        window, WindowPlacement::inside(QRect(topLeft, framed.size()), areas.value(screen)));
    return true;
}

int WindowPositionModel::screenOfWindow(QWidget *window, const QList<QRect> &areas)
{
    // Tried in order: the wrapper's answer when it is in range, then the area holding the frame's
    // centre, then the primary screen.
    const int screen = _qtWrapper.windowScreenIndex(window);
    if (screen >= 0 && screen < areas.size())
        return screen;
    const QPoint centre = window->frameGeometry().center();
    for (int at = 0; at < areas.size(); ++at) {
        if (areas.at(at).contains(centre))
            return at;
    }
    return _qtWrapper.primaryScreenIndex();
}

bool WindowPositionModel::sameDesktop(int first, int second)
{
    const QList<int> desktops = _qtWrapper.screenDesktops();
    // Screens missing from the list count as desktop 0, so two unknown screens are treated as the
    // same desktop.
    return desktops.value(first, 0) == desktops.value(second, 0);
}

QPoint WindowPositionModel::getMainWindowTofLeftCoordinates(int index)
{
    return getMainWindowTofLeftCoordinatesS(index, _qtWrapper.availableScreenGeometries());
}

QPoint WindowPositionModel::getMainWindowTofLeftCoordinates(const QString &name)
{
    return getMainWindowTofLeftCoordinates(getSelectedMonitorIndex(name));
}

QPoint WindowPositionModel::getMainWindowTofLeftCoordinatesS(int index)
{
    // Builds its own QtWrapper, so callers need no model instance.
    QtWrapper qtWrapper;
    return getMainWindowTofLeftCoordinatesS(index, qtWrapper.availableScreenGeometries());
}

QPoint WindowPositionModel::getMainWindowTofLeftCoordinatesS(int index, const QList<QRect> &areas)
{
    // For example, with heights 1040 and 1080, index 1 gives y 1040 and that screen's left x,
    // unless its top is negative, in which case y is that top; index 5 gives (0, 2120).
    if (index < 0)
        return QPoint(0, 0);
    int y = 0;
    for (int screen = 0; screen < index && screen < areas.size(); ++screen)
        y += areas.at(screen).height();
    if (index >= areas.size())
        return QPoint(0, y);
    const QRect area = areas.at(index);
    if (area.top() < 0)
        y = area.top();
    return QPoint(area.left(), y);
}

bool WindowPositionModel::setMainWindowPosition(const QString &name)
{
    if (_monitors.isEmpty())
        return false;
    const int index = getSelectedMonitorIndex(name);
    // Only as many areas as there are monitors are considered.
    const QList<QRect> areas = _qtWrapper.availableScreenGeometries().mid(0, _monitors.size());
    QWidget *window = _qtWrapper.getActiveWindow();
    if (!window)
        return true;
    // Uses the window's geometry without its frame, unlike setWindowPosition.
    const QRect frame = window->geometry();
    int x = 0;
    int y = 0;
    for (int screen = 0; screen < areas.size(); ++screen) {
        const QRect area = areas.at(screen);
        if (screen < index) {
            y += area.height();
            continue;
        }
        if (screen == index) {
            // For example, with heights 1040 and 1080, index 1 and an 800x600 window on a
            // 1920-wide area at x 1920: x is 1920+560=2480 and y is 1040+240=1280.
            if (area.top() < 0)
                y = area.top();
            x = area.left() + (area.width() - frame.width()) / 2;
            y += (area.height() - frame.height()) / 2;
            window->move(x, y);
            return true;
        }
    }
    // No screen has the index: x stays 0 and y is the sum of all the heights.
    if (index < 0) {
        // A negative index never reaches either branch of the loop, so the heights are summed
        // here.
        y = 0;
        for (const QRect &area : areas)
            y += area.height();
    }
    window->move(x, y);
    return true;
}

int WindowPositionModel::getMonitorIndex()
{
    QWidget *window = _qtWrapper.getActiveWindow();
    if (!window)
        return -1;
    // Also uses the frame-less geometry, which must lie wholly inside one area; a window
    // straddling two screens gives -1.
    const QRect frame = window->geometry();
    const QList<QRect> areas = _qtWrapper.availableScreenGeometries();
    // Limited to the monitor count as well as to Qt's screens.
    for (int screen = 0; screen < _monitors.size() && screen < areas.size(); ++screen) {
        if (areas.at(screen).contains(frame))
            return screen;
    }
    return -1;
}
