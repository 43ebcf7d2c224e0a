#pragma once

#include "MccsTypes.h"

#include <cstdint>

struct ChromaticityYxyz
{
    double Y;
    double x;
    double y;
    double z;
};

// A monitor's photometry: its primaries and white, their XYZ and the matrices between control
// values and XYZ.
struct PhotometryRecord
{
    int32_t lead;
    ChromaticityYxyz red, green, blue, white;
    double colourTemperature;
    double gamma;
    double XYZ[4][3]; // red, green, blue, white
    double sums[3];
    double xyzToControl[9];
    double controlToXyz[9];
    int16_t maxGain[3];
    int16_t maxBias[3];
    int16_t gainLimit;
    int16_t biasLimit;
    double currentColourTemperature;
    double currentGamma;
};

// What the library knows of one monitor: its controls, photometry, E-EDID and the settings of
// its definition file.
struct DisplaySystemDescriptorBlock
{
    DigitalMonitorMCCS controls;
    PhotometryRecord photometry;
    uint8_t rawEdid[256];
    int32_t technology; // -1 unknown, 0 CRT, 1 LCD, 2 rear projector, 3 front projector
    int32_t biasesReversed;
    int32_t canManuallyAdjustBrightness;
    int32_t canManuallyAdjustContrast;
    int32_t canManuallyAdjustColorTemp;
    int32_t canManuallyAdjustGains;
    int32_t mdfDefinitionVersion;
    int32_t mdfFileVersion;
    char mdfSource[256];
    char displayableName[256];
    int32_t internalLutDepth;
    int32_t internalLutChannels;
    int32_t overriddenGains;
    int32_t overriddenBiases;
    int16_t overriddenGainValues[3];
    int16_t overriddenBiasValues[3];
    int16_t preferredPreset; // -1 none
};

// The per-monitor record.
class CDSDB
{
public:
    CDSDB();
    virtual ~CDSDB();

    DisplaySystemDescriptorBlock block;
};
