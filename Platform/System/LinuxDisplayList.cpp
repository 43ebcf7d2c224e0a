/*
 * Builds the display list from the XRandR monitors of DISPLAY's X screen, or from Qt's screens
 * when XRandR gives none. Each monitor becomes a DisplayDescription carrying its EDID name,
 * geometry and primary flag, and is then matched to a Qt screen on the default X screen for its
 * screen name and number. The list is rebuilt on every call, and IDs are list positions.
 */
#include "LinuxDisplayList.h"

#include "DisplayScreens.h"
#include "X11Connection.h"
#include "XrandrMonitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// EDID base block layout: four 18-byte display descriptors start at byte 54, and tag 0xFC marks
// the monitor-name descriptor.
constexpr int kFirstDescriptor = 54;
constexpr int kDescriptorSize = 18;
constexpr char kMonitorNameTag = char(0xFC);

QList<DisplayDescription> fromScreens()
{
    QList<DisplayDescription> list;
    // Without a QGuiApplication there are no screens, so the list is empty.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return list;
    QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    // The primary comes first, so it gets ID 0; the others keep Qt's order.
    std::stable_partition(
        screens.begin(), screens.end(), [primary](QScreen *s) { return s == primary; });
    for (QScreen *screen : qAsConst(screens)) {
        DisplayDescription d;
        d.id = list.size();
        d.name = screen->model().isEmpty() ? screen->name() : screen->model();
        d.outputName = screen->name();
        d.geometry = screen->geometry();
        d.primary = screen == primary;
        d.screenName = screen->name();
        // Off the GUI thread numberOf gives -1, leaving the display on no screen.
        d.screenNumber = DisplayScreens::numberOf(screen);
        list.append(d);
    }
    return list;
}

// The screen a monitor of DISPLAY's X screen is painted through; nullptr when there is none.
// Monitors of other X screens may bear the same names and places.
QScreen *screenFor(const XrandrMonitors::Monitor &monitor)
{
    // The output name is tried first and the geometry second, for screens whose Qt name differs
    // from the monitor's.
    const QList<QScreen *> screens = DisplayScreens::onDefaultXScreen();
    for (QScreen *screen : screens) {
        if (screen->name() == monitor.name)
            return screen;
    }
    for (QScreen *screen : screens) {
        if (screen->geometry() == monitor.geometry)
            return screen;
    }
    return nullptr;
}

} // namespace

QList<DisplayDescription> LinuxDisplayList::displays() const
{
    X11Connection connection;
    QList<XrandrMonitors::Monitor> monitors;
    // A failed read or an empty monitor list falls back to Qt's screens.
    if (!XrandrMonitors::read(connection, monitors) || monitors.isEmpty())
        return fromScreens();

    QList<DisplayDescription> list;
    for (const XrandrMonitors::Monitor &monitor : qAsConst(monitors)) {
        DisplayDescription d;
        d.id = list.size();
        d.name = monitorName(monitor.edid);
        if (d.name.isEmpty())
            d.name = monitor.name;
        d.outputName = monitor.name;
        d.edid = monitor.edid;
        d.geometry = monitor.geometry;
        d.primary = monitor.primary;
        // An unmatched monitor keeps an empty screenName and screenNumber -1.
        if (QScreen *screen = screenFor(monitor)) {
            d.screenName = screen->name();
            d.screenNumber = DisplayScreens::numberOf(screen);
        }
        list.append(d);
    }
    // Without a primary output X treats the first monitor as the main one, and so does Qt.
    if (std::none_of(
            list.cbegin(), list.cend(), [](const DisplayDescription &d) { return d.primary; }))
        list.first().primary = true;
    // Displays in a mirror set show one picture at one place on the desktop.
    for (DisplayDescription &d : list) {
        // Each display counts itself, hence > 1: two monitors both at 0,0 and 1920×1080 are both
        // mirrored.
        d.mirrored = std::count_if(list.cbegin(), list.cend(), [&](const DisplayDescription &o) {
            return o.geometry == d.geometry;
        }) > 1;
    }
    return list;
}

// False with no X server at all; true when a server answers but XRandR lists no monitors.
bool LinuxDisplayList::needsGuiScreens()
{
    X11Connection connection;
    if (!connection.isOpen())
        return false;
    QList<XrandrMonitors::Monitor> monitors;
    return !XrandrMonitors::read(connection, monitors) || monitors.isEmpty();
}

QString LinuxDisplayList::monitorName(const QByteArray &edid)
{
    // Shorter than the 128-byte base block means no descriptors to read.
    if (edid.size() < 128)
        return QString();
    for (int i = 0; i < 4; ++i) {
        const QByteArray d = edid.mid(kFirstDescriptor + i * kDescriptorSize, kDescriptorSize);
        // A name descriptor starts with three zero bytes and the tag; the text follows byte 4 and
        // ends at a newline.
        if (d.at(0) == 0 && d.at(1) == 0 && d.at(2) == 0 && d.at(3) == kMonitorNameTag) {
            QByteArray text = d.mid(5);
            const int end = text.indexOf('\n');
            if (end >= 0)
                text.truncate(end);
            // trimmed() removes the spaces that pad the name to the descriptor's end.
            return QString::fromLatin1(text).trimmed();
        }
    }
    return QString();
}
