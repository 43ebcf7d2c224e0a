#include "XScreenAreas.h"

#include "WorkArea.h"
#include "X11Connection.h"
#include "XFrameExtents.h"
#include "XWindowProperty.h"

#include <QElapsedTimer>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// How long a window manager that says it announces its frames may take to answer.
const int FRAME_ANSWER_MS = 500;

// The work area of the desktop's first workspace on that root, as desktops announce it; empty
// when none is announced.
QRect workArea(Display *display, Window root)
{
    const Atom atom = XInternAtom(display, "_NET_WORKAREA", True);
    if (atom == None)
        return QRect();
    const QList<unsigned long> values = XWindowProperty::read(display, root, atom, XA_CARDINAL, 4);
    if (values.size() < 4)
        return QRect();
    return QRect(
        int(long(values.at(0))), int(long(values.at(1))), int(values.at(2)), int(values.at(3)));
}

// A window manager runs on that root, by the window it names there naming itself too, and says
// it answers requests for the frame it will give a window.
bool managerAnnouncesFrames(Display *display, Window root, Atom request)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (check == None || supported == None)
        return false;
    const QList<unsigned long> manager = XWindowProperty::read(display, root, check, XA_WINDOW, 1);
    if (manager.isEmpty()
        || XWindowProperty::read(display, Window(manager.first()), check, XA_WINDOW, 1) != manager)
        return false;
    return XWindowProperty::read(display, root, supported, XA_ATOM, 4096).contains(request);
}

// The frame the window manager announces for a plain window on that root, asked for as a window
// not shown yet asks for it.
QMargins announcedFrame(Display *display, Window root)
{
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", True);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (request == None || extents == None || !managerAnnouncesFrames(display, root, request))
        return QMargins();
    XSetWindowAttributes attributes {};
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(display, root, 0, 0, 100, 100, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWEventMask, &attributes);
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = probe;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &message);
    XFlush(display);
    QMargins frame;
    bool answered = false;
    QElapsedTimer waited;
    waited.start();
    while (!answered && waited.elapsed() < FRAME_ANSWER_MS) {
        if (!XPending(display)) {
            pollfd connection {ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, int(qMax<qint64>(1, FRAME_ANSWER_MS - waited.elapsed())));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != PropertyNotify || event.xproperty.window != probe
            || event.xproperty.atom != extents)
            continue;
        answered = true;
        XFrameExtents::read(probe, &frame);
    }
    XDestroyWindow(display, probe);
    return frame;
}

} // namespace

QList<XScreenAreas::Screen> XScreenAreas::read()
{
    QList<Screen> screens;
    X11Connection connection;
    Display *display = connection.display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!display || !XRRQueryExtension(display, &eventBase, &errorBase)
        || !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 2))
        return screens;
    for (int number = 0; number < ScreenCount(display); ++number) {
        const Window root = RootWindow(display, number);
        XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, root);
        if (!resources)
            continue;
        const QRect work = workArea(display, root);
        const QMargins frame = announcedFrame(display, root);
        for (int i = 0; i < resources->noutput; ++i) {
            XRROutputInfo *output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
            if (!output)
                continue;
            // An output without a CRTC shows nothing, and Qt makes no screen of it.
            XRRCrtcInfo *crtc
                = output->crtc ? XRRGetCrtcInfo(display, resources, output->crtc) : nullptr;
            if (crtc && crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
                Screen screen;
                screen.name = QString::fromUtf8(output->name, output->nameLen);
                screen.xScreen = number;
                screen.geometry = QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height));
                screen.available = WorkArea::believed(work, screen.geometry);
                screen.frame = frame;
                screens.append(screen);
            }
            if (crtc)
                XRRFreeCrtcInfo(crtc);
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(resources);
    }
    return screens;
}
