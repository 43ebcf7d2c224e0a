#pragma once

#include "DisplaySimulation.h"

#include <QByteArray>
#include <QVector>

#include <array>

// How well an ICC profile describes the display state it was made for, both ways, in
// CIEDE2000 relative to the display's white (adapted to D50, as the profile connection
// space is):
// - forward: device values through the profile against the display's true colour;
// - inverse: the true colour of a device value, through the profile back to device values,
//   shown on the display, against the colour asked for. Every colour asked for is one the
//   display can show.
struct ErrorFigures
{
    double mean = 0.0;
    double max = 0.0;
};

struct ProfileScore
{
    bool ok = false;
    ErrorFigures forward;
    ErrorFigures inverse;
};

using PixelValue = std::array<int, 3>;

ProfileScore evaluateProfile(const QByteArray &profileBytes, const DisplaySimulation &display,
    const QVector<PixelValue> &colours);
