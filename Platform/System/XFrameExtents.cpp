#include "XFrameExtents.h"

#include "X11Connection.h"
#include "XWindowProperty.h"

#include <algorithm>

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
    // A window already gone answers with an error, which the connection logs: no frame.
    const QList<unsigned long> sides
        = XWindowProperty::read(connection.display(), window, atom(), XA_CARDINAL, 4);
    // Left, right, top, bottom.
    if (sides.size() != 4
        || std::any_of(sides.cbegin(), sides.cend(),
            [](unsigned long side) { return side >= LARGEST_SIDE; }))
        return false;
    *frame = QMargins(int(sides.at(0)), int(sides.at(2)), int(sides.at(1)), int(sides.at(3)));
    return true;
}
