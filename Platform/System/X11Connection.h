#pragma once

struct _XDisplay;

// A connection of our own to the X server named by DISPLAY, closed when it goes out of scope.
// Xlib's headers stay in the .cpp files: their macros clash with Qt's.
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

private:
    _XDisplay *m_display = nullptr;
};
