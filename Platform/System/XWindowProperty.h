#pragma once

#include <QList>

struct _XDisplay;

// A property of an X window in items of 32 bits (cardinals, atoms, windows), read through a
// connection the caller holds. Xlib's headers stay in the .cpp file: their macros clash with Qt's.
class XWindowProperty
{
public:
    // Up to `length` items of the property `name` of that type; empty where the window has none
    // of that type in items of 32 bits.
    static QList<unsigned long> read(_XDisplay *display, unsigned long window, unsigned long name,
        unsigned long type, long length);
};
