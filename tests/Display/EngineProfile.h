#pragma once

#include <QString>

class DisplaySimulation;

// A display profile as the calibration builds it: the display measured round by round through
// its simulation (as the colorimeter would read it) and calibrated to a D65 white of
// 120 cd/m2 and gamma 2.2 by the colour library's display profile object.
namespace EngineProfile {
constexpr double kTargetLuminance = 120.0;
constexpr double kD65x = 0.3127;
constexpr double kD65y = 0.3290;

bool build(const DisplaySimulation &display, const QString &path);
} // namespace EngineProfile
