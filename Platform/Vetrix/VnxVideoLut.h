#pragma once

#include "VnxTypes.h"

// Video-card tables of the displays: 768 unsigned 16-bit entries, the red, green and blue
// curves of 256 entries each. Displays are addressed by their index in the display list
// (VnxDisplayList.h). The tables go to and come from the operating system's services (the
// simulated world by default).

// The display's current table. The returned buffer belongs to the library and stays valid
// until the next call of this function on the same thread. kVnxErrNotFound for an index that
// is not listed, kVnxErrSystem when the table cannot be read.
const unsigned short *VnxGetCurrentLUTs(int displayIndex, int *count, int *status);
// Loads a table of exactly 768 entries (kVnxErrLutSize otherwise).
void VnxSetLUTs(int displayIndex, const unsigned short *table, int size, int *status);

// The video-card gamma calls: a table object per display, filled from the display's current
// table. Counts are entries per channel (256); DvoGetLuts copies 3 x count values, red then
// green then blue. The int results are 0 on success.
struct DvoGammaTable;
// A new, empty table for the display (null for an index that is not listed).
DvoGammaTable *DvoNewGammaTable(int displayIndex);
int DvoGetGammaTable(DvoGammaTable *table, int displayIndex);
int DvoGetGammaCount(const DvoGammaTable *table);
int DvoGetLuts(const DvoGammaTable *table, unsigned short *buffer);
// Frees a table of DvoNewGammaTable; null is allowed.
void DvoDisposeGammaTable(DvoGammaTable *table);
