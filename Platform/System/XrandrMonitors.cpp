/*
 * Lists the RandR 1.5 monitors of the connection's root window. For each monitor it resolves the
 * name atom to text and copies the geometry and primary flag. Its first output is then asked for
 * the EDID property and the CRTC that output drives. The screen resources are fetched once, shared
 * by every output lookup, and freed with the monitor list. The list is then reordered so that
 * primary monitors come first.
 */
#include "XrandrMonitors.h"

#include "X11Connection.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

QByteArray outputEdid(Display *dpy, RROutput output)
{
    // Only an existing atom is looked up, so none is created; when no output ever published EDID,
    // the result is empty.
    const Atom edidAtom = XInternAtom(dpy, "EDID", True);
    if (edidAtom == None)
        return QByteArray();
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QByteArray edid;
    // Offset and length count 32-bit units, so at most 1024 bytes are read, with no deletion and
    // no pending value. Only 8-bit data is kept.
    if (XRRGetOutputProperty(dpy, output, edidAtom, 0, 256, False, False, AnyPropertyType, &type,
            &format, &items, &after, &data)
            == Success
        && format == 8 && data)
        edid = QByteArray(reinterpret_cast<const char *>(data), int(items));
    if (data)
        XFree(data);
    return edid;
}

RRCrtc outputCrtc(Display *dpy, XRRScreenResources *resources, RROutput output)
{
    // Missing screen resources and a failed info query both give CRTC 0, the same value as an
    // output that drives none.
    XRROutputInfo *info = resources ? XRRGetOutputInfo(dpy, resources, output) : nullptr;
    if (!info)
        return 0;
    const RRCrtc crtc = info->crtc;
    XRRFreeOutputInfo(info);
    return crtc;
}

} // namespace

bool XrandrMonitors::read(const X11Connection &connection, QList<Monitor> &monitors)
{
    Display *dpy = connection.display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Version 1.5 is the first that has XRRGetMonitors, so 1.4 is refused. On every early return
    // `monitors` is left as the caller passed it, because it is cleared only further down.
    if (!dpy || !XRRQueryExtension(dpy, &eventBase, &errorBase)
        || !XRRQueryVersion(dpy, &major, &minor) || major < 1 || (major == 1 && minor < 5))
        return false;

    const Window root = connection.rootWindow();
    int count = 0;
    // Passing True asks for active monitors only; `count` is set to how many entries `infos`
    // holds.
    XRRMonitorInfo *infos = XRRGetMonitors(dpy, root, True, &count);
    if (!infos)
        return false;
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(dpy, root);
    monitors.clear();
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo &info = infos[i];
        Monitor monitor;
        char *name = XGetAtomName(dpy, info.name);
        monitor.name = QString::fromUtf8(name);
        XFree(name);
        monitor.geometry = QRect(info.x, info.y, info.width, info.height);
        monitor.primary = info.primary;
        if (info.noutput > 0) {
            monitor.edid = outputEdid(dpy, info.outputs[0]);
            monitor.crtc = outputCrtc(dpy, resources, info.outputs[0]);
        }
        monitors.append(monitor);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XRRFreeMonitors(infos);
    // Stable, so order is kept within each group: [A, B(primary), C] becomes [B, A, C].
    std::stable_partition(
        monitors.begin(), monitors.end(), [](const Monitor &m) { return m.primary; });
    return true;
}
