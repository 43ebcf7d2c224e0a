#pragma once

// How a display's own controls and its backlight act on the light of its panel. The monitor
// controls (brightness, contrast, gains, presets) and the laptop backlight reach the panel only
// through these numbers.
struct PanelControls
{
    double backlight = 1.0; // scales all light, black included
    double contrast = 1.0; // digital gain on every channel before the tone response
    double gain[3] = {1.0, 1.0, 1.0}; // per-channel digital gain (red, green, blue)
    double offset = 0.0; // digital lift of every channel (brightness on panels without backlight)
};
