#include "X11Connection.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

#include <X11/Xlib.h>

namespace {

std::atomic<unsigned> g_errors {0};

// The handler is the process's, so it is set while any connection of ours is open.
QMutex g_handlerMutex;
int g_openConnections = 0;
XErrorHandler g_previousHandler = nullptr;

int logError(Display *dpy, XErrorEvent *event)
{
    char text[256] = {};
    XGetErrorText(dpy, event->error_code, text, sizeof text - 1);
    qWarning("X error: %s (request %d.%d)", text, int(event->request_code), int(event->minor_code));
    ++g_errors;
    return 0;
}

} // namespace

X11Connection::X11Connection()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    QMutexLocker locker(&g_handlerMutex);
    // Set at every opening: the toolkit sets a handler of its own when it starts, also while a
    // connection of ours is open (one is kept for the process).
    const XErrorHandler previous = XSetErrorHandler(&logError);
    if (g_openConnections++ == 0)
        g_previousHandler = previous;
    m_errorsSeen = g_errors;
}

X11Connection::~X11Connection()
{
    if (!m_display)
        return;
    XSync(m_display, False);
    XCloseDisplay(m_display);
    QMutexLocker locker(&g_handlerMutex);
    if (--g_openConnections == 0)
        XSetErrorHandler(g_previousHandler);
}

unsigned long X11Connection::rootWindow() const
{
    return m_display ? DefaultRootWindow(m_display) : 0;
}

bool X11Connection::sync()
{
    if (!m_display)
        return false;
    XSync(m_display, False);
    const unsigned errors = g_errors;
    const bool clean = errors == m_errorsSeen;
    m_errorsSeen = errors;
    return clean;
}
