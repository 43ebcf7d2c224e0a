#pragma once

#include <QSize>

// The programs' windows are laid out for a desktop of 96 dpi. Where the desktop sets its fonts
// larger (120 dpi for 125 %, 144 dpi for 150 %), or the user gives Qt a factor of their own, the
// whole window is scaled by that factor, unrounded, so that fixed sizes, margins and pictures
// grow with the texts they hold. On a screen too small for the program's largest window at that
// factor, its windows are scaled less, down to the 96 dpi look, so that they stay whole on it.
class DesktopScaling
{
public:
    // The largest window of each program at the 96 dpi look: the calibration program's main
    // window with its menu bar, the tray's Preferences.
    static const QSize CALIBRATION_WINDOW;
    static const QSize TRAY_WINDOW;

    // Called before the application object is made, which reads it once. A factor the user gave
    // Qt for every window (QT_SCALE_FACTOR), or for each screen (QT_SCREEN_SCALE_FACTORS), is
    // taken for the desktop's there.
    static void followDesktop(const QSize &largestWindow);
    // Called once the application object is made: what followDesktop handed it through the
    // environment is taken out again, so that a program started from this one reads the desktop
    // and its screens as they are then.
    static void applicationMade();
    // The font resolution the desktop sets: QT_FONT_DPI, else the X resource Xft.dpi in the
    // display's resources, for every screen of the display, where the program runs on X; 0 where
    // it sets none. What X derives from a screen's millimetres is no setting: the fonts follow
    // it, but a window scaled by it would blur for a few per cent.
    static int desktopResolution();
    // The factor a screen's windows are scaled by where `asked` is: that, or less where the
    // largest window would not fit the room it has there, but never below 1.
    static double scaleFor(double asked, const QSize &room, const QSize &largestWindow);
};
