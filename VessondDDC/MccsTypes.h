#pragma once

#include "ControlMap.h"

#include <cstddef>
#include <cstdint>

class CDigitalController;

// A monitor's connection context, handed to every controller call. Its first two words stay 0;
// the controllers never read it.
struct VESAMonitorContext
{
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    CDigitalController *controller = nullptr;
};

// One control's state as the controller last read it.
struct DigitalMonitorControl
{
    DMC_CONTROL code;
    int32_t enabled;
    uint16_t minimum;
    uint16_t maximum;
    uint16_t current;
    int16_t value; // on a 0..1000 scale
    double scale; // 1000 / maximum
    const char *name;
};

// Every control of the control map, entry k for row k.
struct DigitalMonitorMCCS
{
    DigitalMonitorControl controls[kDmcControlCount];
};

// The parsed MCCS capabilities string. Stored as it lies in memory in the descriptor files,
// so its layout is fixed.
struct MonitorCapabilities
{
    int16_t commandCount;
    uint16_t commands[128];
    int16_t vcpCount;
    uint16_t vcpCodes[128];
    char nameText[4096];
    uint16_t colourPresetValues[20];
    int16_t colourPresetCount;
    uint8_t pad[2];
    float mccsVersion; // -1 when the string names none
};
static_assert(offsetof(MonitorCapabilities, vcpCount) == 258, "capabilities layout");
static_assert(offsetof(MonitorCapabilities, nameText) == 516, "capabilities layout");
static_assert(offsetof(MonitorCapabilities, colourPresetValues) == 4612, "capabilities layout");
static_assert(offsetof(MonitorCapabilities, colourPresetCount) == 4652, "capabilities layout");
static_assert(offsetof(MonitorCapabilities, mccsVersion) == 4656, "capabilities layout");
static_assert(sizeof(MonitorCapabilities) == 4660, "capabilities layout");

// One of the E-EDID's descriptor blocks 2..4.
struct EDIDDescriptorBlock
{
    uint16_t header; // its first two bytes, 0 for a display descriptor
    uint8_t reserved1;
    uint8_t tag; // 0xFC monitor name, 0xFF serial number text
    uint8_t reserved2;
    uint8_t data[13];
};

// The parsed 128-byte E-EDID 1.3 base block.
struct EDIDInfo
{
    uint16_t manufacturerId;
    uint16_t productCode;
    uint32_t serialNumber;
    uint16_t week;
    uint16_t year; // years since 1990
    uint16_t version;
    uint16_t revision;
    uint16_t videoInput;
    uint16_t maxHorizontalCm;
    uint16_t maxVerticalCm;
    uint16_t gamma; // gamma x 100
    uint16_t features;
    // red x, red y, green x, green y, blue x, blue y, white x, white y
    double chromaticity[8];
    uint16_t establishedTimings1;
    uint16_t establishedTimings2;
    uint16_t manufacturerTimings;
    uint16_t standardTimings[8];
    uint16_t pixelClock;
    uint8_t detailedTiming[16];
    EDIDDescriptorBlock descriptors[3];
    char serialText[32];
    int32_t digitalInput;
};
