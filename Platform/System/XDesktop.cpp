#include "XDesktop.h"

#include "X11Connection.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// How long a window manager that says it announces its frames may take to answer.
const int FRAME_ANSWER_MS = 500;
// X counts positions in 16 bits with a sign and sizes in 16 bits without.
const unsigned long LARGEST_POSITION = 32767;
const unsigned long LARGEST_LENGTH = 65535;

// Kept for the process: a question asked at every change of a window's frame must not open a
// connection each time. Never closed: the X server may be gone by the time the process ends.
Display *display()
{
    static X11Connection *kept = nullptr;
    if (!kept || !kept->isOpen()) {
        delete kept;
        kept = new X11Connection;
    }
    return kept->display();
}

Atom atom(const char *name)
{
    return XInternAtom(display(), name, False);
}

// The size of the X screen of that root.
QSize rootSize(Window root)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), root, &attributes))
        return QSize();
    return QSize(attributes.width, attributes.height);
}

// A window manager runs on that root, by the window it names there naming itself too, and says
// it answers requests for the frame it will give a window.
bool managerAnnouncesFrames(Window root, Atom request)
{
    Display *x = display();
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    const QList<unsigned long> manager = XDesktop::property(x, root, check, XA_WINDOW, 1);
    if (manager.isEmpty()
        || XDesktop::property(x, Window(manager.first()), check, XA_WINDOW, 1) != manager)
        return false;
    return XDesktop::property(x, root, atom("_NET_SUPPORTED"), XA_ATOM, 4096).contains(request);
}

// The frame a manager puts round a plain window on that root, asked for as a window not shown
// yet asks for it.
QMargins askFrame(Window root)
{
    Display *x = display();
    const Atom request = atom("_NET_REQUEST_FRAME_EXTENTS");
    if (!managerAnnouncesFrames(root, request))
        return QMargins();
    XSetWindowAttributes attributes {};
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(x, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput,
        CopyFromParent, CWEventMask, &attributes);
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = probe;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(x, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &message);
    XFlush(x);
    QMargins frame;
    bool answered = false;
    QElapsedTimer waited;
    waited.start();
    while (!answered && waited.elapsed() < FRAME_ANSWER_MS) {
        if (!XPending(x)) {
            pollfd connection {ConnectionNumber(x), POLLIN, 0};
            ::poll(&connection, 1, int(qMax<qint64>(1, FRAME_ANSWER_MS - waited.elapsed())));
            continue;
        }
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != PropertyNotify || event.xproperty.window != probe
            || event.xproperty.atom != XDesktop::frameAtom())
            continue;
        answered = true;
        XDesktop::frameOf(probe, &frame);
    }
    XDestroyWindow(x, probe);
    XSync(x, True);
    return frame;
}

// What a panel's window says it keeps, as strips along the edges of a root of that size.
QList<XDesktop::Panel> strutsOf(Window window, const QSize &root)
{
    Display *x = display();
    QList<unsigned long> values
        = XDesktop::property(x, window, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 12);
    if (values.size() < 12) {
        values = XDesktop::property(x, window, atom("_NET_WM_STRUT"), XA_CARDINAL, 4);
        if (values.size() < 4)
            return {};
        // The older form keeps the whole length of its edge.
        const unsigned long wide = LARGEST_LENGTH;
        values << 0 << wide << 0 << wide << 0 << wide << 0 << wide;
    }
    if (std::any_of(values.cbegin(), values.cend(),
            [](unsigned long value) { return value > LARGEST_LENGTH; }))
        return {};
    const auto number = [&values](int at) { return int(values.at(at)); };
    // Left, right, top, bottom; then each one's first and last pixel along its edge.
    QList<XDesktop::Panel> panels;
    const auto keep = [&panels](Qt::Edge edge, const QRect &strip) {
        if (!strip.isEmpty())
            panels.append({edge, strip});
    };
    keep(Qt::LeftEdge, QRect(0, number(4), number(0), number(5) - number(4) + 1));
    keep(Qt::RightEdge,
        QRect(root.width() - number(1), number(6), number(1), number(7) - number(6) + 1));
    keep(Qt::TopEdge, QRect(number(8), 0, number(9) - number(8) + 1, number(2)));
    keep(Qt::BottomEdge,
        QRect(number(10), root.height() - number(3), number(11) - number(10) + 1, number(3)));
    return panels;
}

bool shown(Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display(), window, &attributes)
        && attributes.map_state == IsViewable;
}

} // namespace

QList<XDesktop::Output> XDesktop::outputs()
{
    QList<Output> outputs;
    Display *x = display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!x || !XRRQueryExtension(x, &eventBase, &errorBase) || !XRRQueryVersion(x, &major, &minor)
        || (major == 1 && minor < 2))
        return outputs;
    for (int number = 0; number < ScreenCount(x); ++number) {
        XRRScreenResources *resources = XRRGetScreenResourcesCurrent(x, RootWindow(x, number));
        if (!resources)
            continue;
        const RROutput primary = XRRGetOutputPrimary(x, RootWindow(x, number));
        const int first = outputs.size();
        for (int i = 0; i < resources->noutput; ++i) {
            XRROutputInfo *output = XRRGetOutputInfo(x, resources, resources->outputs[i]);
            if (!output)
                continue;
            // An output without a CRTC shows nothing, and Qt makes no screen of it.
            XRRCrtcInfo *crtc = output->crtc ? XRRGetCrtcInfo(x, resources, output->crtc) : nullptr;
            if (crtc && crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
                Output shown;
                shown.name = QString::fromUtf8(output->name, output->nameLen);
                shown.root = RootWindow(x, number);
                shown.geometry = QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height));
                shown.primary = number == DefaultScreen(x) && resources->outputs[i] == primary;
                outputs << shown;
            }
            if (crtc)
                XRRFreeCrtcInfo(crtc);
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(resources);
        // Without one named, the first output of the X screen DISPLAY names.
        const bool named = std::any_of(outputs.cbegin() + first, outputs.cend(),
            [](const Output &output) { return output.primary; });
        if (!named && number == DefaultScreen(x) && outputs.size() > first)
            outputs[first].primary = true;
    }
    return outputs;
}

QRect XDesktop::workArea(unsigned long root)
{
    if (!display() || root == None)
        return QRect();
    const QList<unsigned long> values
        = property(display(), root, atom("_NET_WORKAREA"), XA_CARDINAL, 4);
    if (values.size() < 4 || values.at(0) > LARGEST_POSITION || values.at(1) > LARGEST_POSITION
        || values.at(2) > LARGEST_LENGTH || values.at(3) > LARGEST_LENGTH)
        return QRect();
    return QRect(int(values.at(0)), int(values.at(1)), int(values.at(2)), int(values.at(3)));
}

QList<XDesktop::Panel> XDesktop::panels(unsigned long root)
{
    Display *x = display();
    const QSize size = x && root != None ? rootSize(root) : QSize();
    if (size.isEmpty())
        return {};
    // A panel is a window of the root's own, or a client a manager framed.
    QList<unsigned long> windows
        = property(x, root, atom("_NET_CLIENT_LIST"), XA_WINDOW, LARGEST_LENGTH);
    Window rootReturn = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, Window(root), &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            windows << children[i];
    }
    if (children)
        XFree(children);
    QList<Panel> panels;
    for (unsigned long window : qAsConst(windows)) {
        const QList<Panel> own = strutsOf(Window(window), size);
        if (!own.isEmpty() && shown(Window(window)))
            panels << own;
    }
    // A window gone while it was asked leaves an error behind: it keeps nothing.
    XSync(x, True);
    return panels;
}

QMargins XDesktop::announcedFrame(unsigned long root)
{
    static QHash<unsigned long, QMargins> answers;
    if (!display() || root == None)
        return QMargins();
    if (!answers.contains(root))
        answers.insert(root, askFrame(root));
    return answers.value(root);
}

unsigned long XDesktop::frameAtom()
{
    static unsigned long extents = 0;
    if (!extents && display())
        extents = atom("_NET_FRAME_EXTENTS");
    return extents;
}

bool XDesktop::frameOf(unsigned long window, QMargins *frame)
{
    if (!display() || !window)
        return false;
    // A window already gone answers with an error, which the connection logs: no frame.
    const QList<unsigned long> sides = property(display(), window, frameAtom(), XA_CARDINAL, 4);
    // Left, right, top, bottom.
    if (sides.size() != 4 || std::any_of(sides.cbegin(), sides.cend(), [](unsigned long side) {
            return side > LARGEST_LENGTH;
        }))
        return false;
    *frame = QMargins(int(sides.at(0)), int(sides.at(2)), int(sides.at(1)), int(sides.at(3)));
    return true;
}

QList<unsigned long> XDesktop::property(
    Display *display, unsigned long window, unsigned long name, unsigned long type, long length)
{
    QList<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, length, False, type, &actualType, &format,
            &items, &after, &data)
            == Success
        && data && actualType == type && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto *longs = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < items; ++i)
            values << longs[i];
    }
    if (data)
        XFree(data);
    return values;
}
