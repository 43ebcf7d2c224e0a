#include "X11Connection.h"

#include <QtGlobal>

#include <X11/Xlib.h>

X11Connection::X11Connection()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        m_display = XOpenDisplay(nullptr);
}

X11Connection::~X11Connection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long X11Connection::rootWindow() const
{
    return m_display ? DefaultRootWindow(m_display) : 0;
}
