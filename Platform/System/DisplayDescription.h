#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

// One display as the operating system lists it. The ID is the display's position in the list
// (0..n-1, primary first), so it is stable for as long as the set of displays does not change.
struct DisplayDescription
{
    int id = -1;
    QString name; // the monitor's product name, or the output name when it has none
    QString outputName; // XRandR output ("DP-1"), or the simulated display's key
    QByteArray edid; // 128 or 256 bytes; empty when the display gives none
    QRect geometry; // in the desktop's coordinates
    bool primary = false;
    bool mirrored = false; // shows the same picture as another listed display
    QString screenName; // the QScreen::name() this display is painted through
    // The number of that screen (DisplayScreens); -1 when the display is on no screen.
    int screenNumber = -1;
};
