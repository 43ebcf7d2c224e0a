#pragma once

#include "Spectrum.h"

#include <QString>

#include <array>

// The display technologies a colorimeter tells apart, numbered as its generic correction
// matrices are (1 "Custom" .. 22 "Projector"). Each has the spectral shapes of its three
// primaries; a panel of that technology emits mixtures of these shapes.
class DisplayTechnology
{
public:
    static constexpr int kFirstType = 1;
    static constexpr int kLastType = 22;

    static bool isKnown(int type) { return type >= kFirstType && type <= kLastType; }
    // The technology's plain name ("White LED"); empty for an unknown type.
    static QString name(int type);
    // Red, green and blue primary shapes, each normalised to a peak of 1. An unknown type gives
    // the shapes of "Custom".
    static std::array<Spectrum, 3> basis(int type);
};
