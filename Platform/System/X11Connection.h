#pragma once

struct _XDisplay;

// A connection of our own to the X server named by DISPLAY, closed when it goes out of scope.
// While it is open, an X error is logged and remembered instead of ending the program (Xlib's
// default). Xlib's headers stay in the .cpp files: their macros clash with Qt's.
class X11Connection
{
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    _XDisplay *display() const { return m_display; }
    unsigned long rootWindow() const;
    // Waits until the server has handled every request; false when one of them failed.
    bool sync();

private:
    _XDisplay *m_display = nullptr;
    unsigned m_errorsSeen = 0;
};
