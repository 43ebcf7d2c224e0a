#pragma once

// The built-in panel's backlight, as a fraction 0..1 of its maximum.
class IBacklight
{
public:
    virtual ~IBacklight() = default;
    virtual bool hasBacklight(int displayId) const = 0;
    virtual bool brightness(int displayId, double &level) const = 0;
    virtual bool setBrightness(int displayId, double level) = 0;
};
