#pragma once

#include <QMargins>

// The frame a window manager has put round one of our windows, as it tells it on the window
// (_NET_FRAME_EXTENTS), read through a connection of our own: what the server has now, also where
// the toolkit has not taken in the manager's news yet.
class XFrameExtents
{
public:
    // False where the window has no frame told: not framed yet, or by no manager that tells.
    static bool read(unsigned long window, QMargins *frame);
    // The property's atom, to tell its changes among a window's events; 0 without X.
    static unsigned long atom();
};
