#pragma once

// Plain values shared by the engine's classes.

// A device colour as the patch series shows it: red, green and blue as device values 0..255.
struct DeviceRgb
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// CIE XYZ; readings carry Y in cd/m2, relative values have Y = 1 for white.
struct Xyz
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    Xyz operator+(const Xyz &o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    Xyz operator-(const Xyz &o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    Xyz operator*(double k) const { return {X * k, Y * k, Z * k}; }
};

struct Lab
{
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// Chromaticity with luminance.
struct Yxy
{
    double Y = 0.0;
    double x = 0.0;
    double y = 0.0;
};
