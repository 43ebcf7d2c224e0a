#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One output of the X server that shows part of the desktop: its name, its place and size on
// the desktop, and the E-EDID of the monitor on it (XRandR's "EDID" output property).
struct XrandrOutput
{
    std::string name; // "DP-1"
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> edid;
};

// The connected outputs with a CRTC of the X server in $DISPLAY; empty without one.
std::vector<XrandrOutput> readXrandrOutputs();
