/*
 * Builds the three primary spectra of each numbered technology from a table of emitter families.
 * Each family lists up to three Gaussian lobes per primary; each technology names a family and a
 * shift in nanometres applied to all its lobes. shape sums the lobes and scales the sum to a peak
 * of 1, and basis picks the technology's row by its number minus kFirstType.
 */
#include "DisplayTechnology.h"

namespace {

// One Gaussian band: its peak and width as Spectrum::gaussian takes them, and its weight relative
// to the primary's other lobes.
struct Lobe
{
    double peakNm;
    double widthNm;
    double weight;
};

// Up to three emission lobes per primary; a zero weight ends the list.
struct Family
{
    Lobe red[3];
    Lobe green[3];
    Lobe blue[3];
};

// These values index kFamilies directly, so both lists must keep the same order.
enum FamilyIndex { Broad, Crt, Ccfl, WideCcfl, WhiteLed, RgbLed, Oled, Plasma, GbLed, Lamp };

// Shapes of typical emitters behind their colour filters: phosphor lines, LED bands, lamp lines.
const Family kFamilies[] = {
    /* Broad */ {{{625, 50, 1}}, {{535, 50, 1}}, {{455, 35, 1}}},
    /* Crt */ {{{611, 8, 1}, {626, 10, 0.5}, {600, 30, 0.1}}, {{535, 55, 1}}, {{450, 40, 1}}},
    /* Ccfl */
    {{{611, 10, 1}, {630, 20, 0.4}}, {{545, 10, 1}, {515, 50, 0.4}},
        {{465, 40, 1}, {435, 10, 0.5}}},
    /* WideCcfl */
    {{{611, 8, 1}, {625, 15, 0.3}}, {{545, 8, 1}, {525, 30, 0.2}}, {{450, 25, 1}, {435, 8, 0.6}}},
    /* WhiteLed */
    {{{632, 40, 1}, {605, 40, 0.1}}, {{530, 45, 1}, {450, 22, 0.05}},
        {{450, 22, 1}, {480, 60, 0.15}}},
    /* RgbLed */ {{{630, 20, 1}}, {{525, 30, 1}}, {{455, 20, 1}}},
    /* Oled */ {{{620, 35, 1}}, {{530, 40, 1}}, {{460, 25, 1}}},
    /* Plasma */ {{{611, 8, 1}, {595, 30, 0.4}}, {{525, 40, 1}}, {{450, 45, 1}}},
    /* GbLed */ {{{630, 10, 1}, {610, 20, 0.3}}, {{530, 35, 1}}, {{450, 20, 1}}},
    /* Lamp */
    {{{610, 40, 1}, {580, 10, 0.5}}, {{545, 10, 1}, {550, 50, 0.8}},
        {{436, 10, 0.7}, {460, 40, 1}}},
};

struct Technology
{
    const char *name;
    FamilyIndex family;
    double shiftNm; // the "Type2"/"Type3" variants move the family's lobes a little
};

// Row i is technology number i + 1, so the rows must stay in the numbering of the correction
// matrices.
const Technology kTechnologies[] = {
    {"Custom", Broad, 0},
    {"CRT", Crt, 0},
    {"CCFL", Ccfl, 0},
    {"CCFL Type2", Ccfl, 4},
    {"CCFL Type3", Ccfl, -4},
    {"Wide Gamut CCFL", WideCcfl, 0},
    {"Wide Gamut CCFL Type2", WideCcfl, 4},
    {"Wide Gamut CCFL Type3", WideCcfl, -4},
    {"White LED", WhiteLed, 0},
    {"White LED Type2", WhiteLed, 5},
    {"White LED Type3", WhiteLed, -5},
    {"RGB LED", RgbLed, 0},
    {"RGB LED Type2", RgbLed, 5},
    {"RGB LED Type3", RgbLed, -5},
    {"OLED", Oled, 0},
    {"AMOLED", Oled, -5},
    {"Plasma", Plasma, 0},
    {"GB-LED (RG Phosphor)", GbLed, 0},
    {"Projector (RGB Filter Wheel)", Lamp, 0},
    {"Projector (RGBW Filter Wheel)", Lamp, 5},
    {"Projector (RGBCMY Filter Wheel)", Lamp, -5},
    {"Projector", Lamp, 10},
};

Spectrum shape(const Lobe (&lobes)[3], double shiftNm)
{
    Spectrum s;
    for (const Lobe &lobe : lobes) {
        // Unlisted lobes are zero-initialised by aggregate initialisation, so a family with one
        // lobe, such as Broad, stops after it.
        if (lobe.weight <= 0.0)
            break;
        s += Spectrum::gaussian(lobe.peakNm + shiftNm, lobe.widthNm) * lobe.weight;
    }
    double peak = 0.0;
    for (double v : s.values())
        peak = std::max(peak, v);
    // Scales so the largest band is 1: a sum peaking at 0.8 is multiplied by 1.25.
    return s * (1.0 / peak);
}

} // namespace

QString DisplayTechnology::name(int type)
{
    // Type 1 gives "Custom" and 22 "Projector", as the table's rows run.
    return isKnown(type) ? QString::fromLatin1(kTechnologies[type - kFirstType].name) : QString();
}

std::array<Spectrum, 3> DisplayTechnology::basis(int type)
{
    // Unknown types use row 0, "Custom".
    const Technology &t = kTechnologies[isKnown(type) ? type - kFirstType : 0];
    const Family &f = kFamilies[t.family];
    return {shape(f.red, t.shiftNm), shape(f.green, t.shiftNm), shape(f.blue, t.shiftNm)};
}
