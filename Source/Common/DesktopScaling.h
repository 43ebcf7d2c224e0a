#pragma once

// The programs' windows are laid out for a desktop of 96 dpi. Where the desktop sets its fonts
// larger (120 dpi for 125 %, 144 dpi for 150 %), the whole window is scaled by the same factor,
// unrounded, so that fixed sizes, margins and pictures grow with the texts they hold.
class DesktopScaling
{
public:
    // Called before the application object is made, which reads it once.
    static void followDesktop();
    // The font resolution the desktop sets: QT_FONT_DPI, else the X resource Xft.dpi where the
    // program runs on X; 0 where it sets none. What X derives from a screen's millimetres is no
    // setting: the fonts follow it, but a window scaled by it would blur for a few per cent.
    static int desktopResolution();
};
