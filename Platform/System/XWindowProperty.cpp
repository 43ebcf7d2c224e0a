/*
 * Calls XGetWindowProperty and copies the items into a list, but only when the property has the
 * requested type in 32-bit format; in every other case the list comes back empty.
 */
#include "XWindowProperty.h"

#include <X11/Xlib.h>

QList<unsigned long> XWindowProperty::read(
    Display *display, unsigned long window, unsigned long name, unsigned long type, long length)
{
    QList<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // Offset 0 and `length` count 32-bit units, and the property is not deleted. A wrong type or
    // format still returns data, which is freed below.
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
