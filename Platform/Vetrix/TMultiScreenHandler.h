#pragma once

// Which of the listed displays is the main one. Kept by callers for the length of a listing;
// the answers always reflect the current display list.
class TMultiScreenHandler
{
public:
    // The display with this ID (its position in the display list) is the primary display.
    static bool IsMainScreen(int displayId);
    static int ScreenCount();
};
