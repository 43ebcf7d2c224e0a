#pragma once

#include <QList>

class QScreen;
struct DisplayDescription;

// The application's screen a display is painted through, found by the display's screen number.
//
// Where the X server has several X screens (one per display, as worldx makes them), the number
// is the X screen's own: Qt lists the screen the program was started on first, so a position in
// its list names another screen from one start to the next. With a single X screen (and its
// monitors), or without X (offscreen, Wayland), Qt's order does not depend on where the program
// started, and the number is the position in its list.
//
// GUI thread only: elsewhere no screen is found.
class DisplayScreens
{
public:
    // The first of the application's screens with that number; nullptr when it has none.
    static QScreen *screen(int number);
    // The number of one of the application's screens; -1 for any other.
    static int numberOf(const QScreen *screen);
    // The screens on the X screen DISPLAY names (every screen on a server of one X screen,
    // or without X), Qt's primary screen first.
    static QList<QScreen *> onDefaultXScreen();
    // The screen a listed display is painted through: of its number, and among several of that
    // number (monitors of one X screen) the one of its name; nullptr when it is on none.
    static QScreen *screenOf(const DisplayDescription &display);
    // The same for the display of that ID in the system's display list.
    static QScreen *screenOfDisplay(int displayId);
};
