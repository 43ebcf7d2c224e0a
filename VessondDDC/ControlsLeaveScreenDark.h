#pragma once

// Whether monitor control values, written back, would leave the screen dark: a contrast of 0
// leaves it black whatever the brightness, and so do a backlight of 0 and three gains of 0. A
// record holding such values most likely kept a failed read as a value; writing them would
// leave the user before a black screen. `valueOf(code)` gives the value that would be written
// for a VCP code, below 0 for one that would not be. Header only, so that whoever keeps monitor
// values can ask it without linking the DDC library.
template<typename ValueOf> bool ControlsLeaveScreenDark(const ValueOf &valueOf)
{
    const int contrast = 0x12;
    const int backlight = 0x13;
    const int gains[] = {0x16, 0x18, 0x1A};
    bool gainsDark = true;
    for (int gain : gains)
        gainsDark = gainsDark && valueOf(gain) == 0;
    return valueOf(contrast) == 0 || valueOf(backlight) == 0 || gainsDark;
}
