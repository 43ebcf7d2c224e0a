#pragma once

#include "MccsTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The record keeps the layout of the files written so far: doubles on 4-byte boundaries.
#pragma pack(push, 4)

// One reading kept in the descriptor: Y, x, y and 8 bytes not written.
struct DescriptorReading
{
    double Y;
    double x;
    double y;
    uint8_t unused[8];
};

struct DescriptorPreset
{
    double kelvin;
    int32_t value; // the VCP 0x14 value
    uint8_t pad[4];
};

// What discovery found out about one monitor. Stored as it lies in memory in the per-monitor
// file and in "ddc_descriptor.dat"; only this library reads them back, on the same machine.
struct DisplayDDCDescriptor
{
    uint32_t version;
    int32_t userPreset1Present;
    int32_t colourResetPresent;
    int32_t factoryResetPresent;
    int32_t saturationCapable;
    int32_t explicitWhitePointCapable;
    int32_t colorimetricallyAdditive;
    int32_t blackPointAdjustmentCapable;
    int32_t rgbGainsPresent;
    int32_t rgbBiasPresent;
    int32_t colourTempIncrementPresent;
    int32_t gammaAdjustmentPresent;
    int32_t internalLutPresent;
    int32_t gammaMethod;
    int32_t colourTemperatureMethod;
    int32_t saturationGate;
    int32_t luminanceControlType;
    int32_t videoBrightnessType;
    int16_t luminanceVcp;
    int16_t saturationVcp;
    uint16_t saturationValue; // a contrast value; 0xFFFF (-1 in 16 bits) for none
    int16_t videoBrightnessVcp;
    int16_t presetCount;
    uint8_t pad1[2];
    DescriptorPreset presets[25];
    uint16_t colourTempIncrementValue;
    uint8_t pad2[2];
    DescriptorReading colours[7]; // white, red, green, blue, cyan, magenta, yellow
    // Of the E-EDID the record was discovered on: two monitors whose names and serial numbers
    // read alike (or do not read at all) never share a record.
    uint64_t edidFingerprint;
    // Which of savedControls discovery read (bit i for savedControls[i]); known only when
    // savedControlsMarked is 1. Records written before it hold 0 in both.
    uint8_t savedControlsRead;
    uint8_t savedControlsMarked;
    uint8_t unused[54];
    DescriptorReading greyRamp[18]; // grey 0, 15, ..., 255
    double additivityRatios[12]; // X, Y, Z ratio for white, cyan, magenta, yellow
    int32_t additivityPasses[4];
    MonitorCapabilities capabilities;
    uint16_t savedControls[6]; // 0x16, 0x18, 0x1A, 0x10, 0x12, 0x13
};

#pragma pack(pop)

static_assert(offsetof(DisplayDDCDescriptor, luminanceVcp) == 72, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, presetCount) == 80, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, presets) == 84, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, colourTempIncrementValue) == 484, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, colours) == 488, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, edidFingerprint) == 712, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, savedControlsRead) == 720, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, greyRamp) == 776, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, additivityRatios) == 1352, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, additivityPasses) == 1448, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, capabilities) == 1464, "descriptor layout");
static_assert(offsetof(DisplayDDCDescriptor, savedControls) == 6124, "descriptor layout");
static_assert(sizeof(DisplayDDCDescriptor) == 6136, "descriptor layout");

enum { kDisplayDDCDescriptorVersion = 2 };
// The saturation value of a record that has none.
constexpr uint16_t kNoSaturationValue = 0xFFFF;

// The record as the library constructs it.
void InitDisplayDDCDescriptor(DisplayDDCDescriptor &record);

// Whether a record read from a file may be used: the right version and every value the library
// acts on within what discovery stores (flags 0 or 1, known methods, only the VCP codes discovery
// names, finite readings and preset temperatures). When not, `refused` names the field refused
// and its value.
bool DescriptorRecordUsable(const DisplayDDCDescriptor &record, std::string *refused = nullptr);

// The reset commands of a record (VCP 0x04 restore factory defaults, 0x08 restore colour
// defaults) as the monitor's parsed capabilities list them.
void FindResetControls(DisplayDDCDescriptor &record);

// Reads the one record a descriptor file holds into `record`: 1 when it was taken, 0 when there
// is no such file, -1 when it was refused, with `refused` saying why (a file of another length
// than one record, or the field DescriptorRecordUsable refused). A record taken has the reset
// commands its capabilities list, whatever the build that wrote it found.
int ReadDescriptorFile(const char *path, DisplayDDCDescriptor &record, std::string *refused);

// Identifies an E-EDID; never 0.
uint64_t EdidFingerprint(const uint8_t *edid, std::size_t size);
