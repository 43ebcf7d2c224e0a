#pragma once

// The MCCS colour presets (VCP 0x14) the library knows by name: those with a colour temperature,
// which it chooses from to reach a white point, and the user preset it falls back to. Header
// only, so that whoever tells a preset to the user names it as the library does without linking
// the library.
struct ColourPresetKelvin
{
    int value;
    double kelvin;
};
constexpr ColourPresetKelvin kColourPresetKelvin[]
    = {{3, 4000}, {4, 5000}, {5, 6500}, {6, 7500}, {7, 8200}, {9, 10000}, {10, 11500}};
constexpr int kUserColourPreset1 = 0x0B;
