#pragma once

// The CIE data the colour science needs, generated at build time from Debian's colord-data:
// the CIE 1931 2-degree observer, illuminants A, D50, D55 and D65, and the CIE daylight
// basis functions S0, S1, S2. Illuminant spectra are relative (560 nm = 100 for A, 1.0 at
// 560 nm for the D series as colord ships them); callers normalise.
namespace CieData {

enum class Table {
    ObserverX,
    ObserverY,
    ObserverZ,
    DaylightS0,
    DaylightS1,
    DaylightS2,
    IlluminantA,
    IlluminantD50,
    IlluminantD55,
    IlluminantD65,
};

enum class Grid {
    Bands36, // 380..730 nm in 10 nm steps: the instrument's spectral grid
    Bands81, // 380..780 nm in 5 nm steps
};

constexpr int kStartNm = 380;
constexpr int kBands36 = 36;
constexpr int kStep36 = 10;
constexpr int kBands81 = 81;
constexpr int kStep81 = 5;

inline constexpr int bandCount(Grid grid) { return grid == Grid::Bands36 ? kBands36 : kBands81; }
inline constexpr int stepNm(Grid grid) { return grid == Grid::Bands36 ? kStep36 : kStep81; }

// bandCount(grid) values, first at 380 nm.
const double *values(Table table, Grid grid);

} // namespace CieData
