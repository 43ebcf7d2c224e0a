#pragma once

#include "VnxTypes.h"

// The displays the operating system lists (the simulated world by default), primary first.
// A display's ID is its position in the list, 0..count-1, and every call that takes a display
// index means that position.

enum {
    kVnxDisplayListAll = 0, // every listed display
    kVnxDisplayListOnline = 1, // the displays that are on; on this platform the same list
};

// One entry per display, in list order; release with VnxDisplayInfoListRelease. When some
// displays show the same picture the list is still given, with kVnxErrMirroredDisplays.
// An empty list is null with count 0 and success.
VnxDisplayInfo **VnxGetDisplayList(int *count, int *status, int options);
void VnxDisplayInfoListRelease(VnxDisplayInfo **list, int count);

int VnxDisplayInfoGetDisplayId(const VnxDisplayInfo *info, int *status);
// The strings belong to the entry and live as long as the list.
// The monitor's product name (empty when it has none).
const VnxUniString *VnxDisplayInfoGetDisplayName(const VnxDisplayInfo *info, int *status);
// The E-EDID's PNP vendor and product code ("ABC" and four hex digits, e.g. "DEL40F3");
// without an E-EDID the output name the system gives the display.
const VnxUniString *VnxDisplayInfoGetDisplayHardwareId(const VnxDisplayInfo *info, int *status);
// An Apple display: the E-EDID's vendor is "APP".
bool VnxDisplayInfoGetIsAppleDisplay(const VnxDisplayInfo *info, int *status);
// An Apple display whose native width (the E-EDID's first detailed timing) is 3840 or more.
bool VnxDisplayInfoGetIsiMac4kOrAbove(const VnxDisplayInfo *info, int *status);

// The 'mmod' values of a display, from its E-EDID: the manufacturer ID (bytes 8-9 as a
// big-endian number), the product code (bytes 10-11, little-endian), the serial number
// (bytes 12-15, little-endian) and the manufacture date as (year << 8) | week (bytes 16-17,
// the year as a calendar year). kVnxErrNotFound for an index that is not listed,
// kVnxErrProfile for a display without a valid E-EDID; the outputs are then left as they were.
void VnxGet_mmod_TagInfo(int displayIndex, unsigned int *manufacturer, unsigned int *model,
    unsigned int *serialNumber, unsigned int *date, int *status);
