#pragma once

#include <QColor>

// What a screen shows right now under a point, read back from the screen itself.
class ScreenSampler
{
public:
    // The pixel at the centre of the screen a display of that screen number is painted through
    // (DisplayScreens); an invalid colour when there is no such screen, nothing is shown there,
    // or the caller is not on the GUI thread (screens are only read there).
    static QColor centrePixel(int screenNumber);
};
