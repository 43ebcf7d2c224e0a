#include "XFrameExtents.h"

#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A manager's nonsense is no frame.
const unsigned long LARGEST_SIDE = 1000;

} // namespace

unsigned long XFrameExtents::atom()
{
    static const unsigned long extents = [] {
        X11Connection connection;
        return connection.isOpen() ? XInternAtom(connection.display(), "_NET_FRAME_EXTENTS", False)
                                   : 0UL;
    }();
    return extents;
}

bool XFrameExtents::read(unsigned long window, QMargins *frame)
{
    X11Connection connection;
    if (!connection.isOpen() || !window || !atom())
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    bool told = false;
    // A window already gone answers with an error, which the connection logs: no frame.
    if (XGetWindowProperty(connection.display(), window, atom(), 0, 4, False, XA_CARDINAL, &type,
            &format, &items, &after, &data)
            == Success
        && data && type == XA_CARDINAL && format == 32 && items == 4) {
        // Xlib hands 32-bit items over as longs: left, right, top, bottom.
        const auto *sides = reinterpret_cast<const unsigned long *>(data);
        told = sides[0] < LARGEST_SIDE && sides[1] < LARGEST_SIDE && sides[2] < LARGEST_SIDE
            && sides[3] < LARGEST_SIDE;
        if (told)
            *frame = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    }
    if (data)
        XFree(data);
    return told;
}
