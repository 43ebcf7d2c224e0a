#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

// The screens of the X display DISPLAY names, as its XRandR outputs show them, read through a
// connection of our own: also before the application object is made. Every X screen of the
// display counts, not only the one DISPLAY names.
class XScreenAreas
{
public:
    struct Screen
    {
        QString name; // the output's ("eDP-1"): Qt names its screen the same
        int xScreen = 0;
        QRect geometry; // on its X screen
        // What the desktop leaves to windows there: the screen without the panels its work area
        // leaves out, where that work area can be believed.
        QRect available;
        // What the window manager of its X screen puts round a window, title bar and borders, as
        // it announces it for a window not shown yet; none without a manager that does.
        QMargins frame;
    };

    // Empty without X or XRandR.
    static QList<Screen> read();
};
