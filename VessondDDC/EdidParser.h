#pragma once

#include "MccsTypes.h"

// The E-EDID 1.3 base block as the operating system reports it (128 bytes).

uint16_t EDIDFillShort(const uint8_t *bytes); // low byte first
uint32_t EDIDFillLong(const uint8_t *bytes); // low byte first
double DecodeChromaticity(int tenBitValue);

// 0 parsed, 1 wrong version, 2 unsupported revision.
int ParseEDIDV13(const uint8_t *block, EDIDInfo *info);
