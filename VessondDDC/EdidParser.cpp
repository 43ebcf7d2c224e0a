/*
 * Decodes the 128-byte E-EDID base block into an EDIDInfo. Multi-byte fields are read low byte
 * first. Each ten-bit chromaticity coordinate is rebuilt from its high byte plus two low bits
 * packed into bytes 25 and 26. The serial text comes from a 0xFF display descriptor when there is
 * one, else from the numeric serial, else it is "0000".
 */
#include "EdidParser.h"

#include <cstdio>
#include <cstring>

uint16_t EDIDFillShort(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t EDIDFillLong(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The ten bits are divided by 1024, so 512 gives 0.5.
double DecodeChromaticity(int tenBitValue)
{
    return tenBitValue / 1024.0;
}

int ParseEDIDV13(const uint8_t *block, EDIDInfo *info)
{
    // Byte 18 is the version and only 1 passes; on either refusal `info` is left untouched, since
    // it is cleared only after both checks.
    if (block[18] != 1)
        return 1;
    // E-EDID 1.4 keeps the base-block fields read here where 1.3 has them.
    if (block[19] < 1 || block[19] > 4)
        return 2;
    std::memset(info, 0, sizeof *info);
    info->manufacturerId = EDIDFillShort(block + 8);
    info->productCode = EDIDFillShort(block + 10);
    info->serialNumber = EDIDFillLong(block + 12);
    info->week = block[16];
    info->year = block[17];
    info->version = block[18];
    // Revisions 1 to 3 are all reported as 3.
    info->revision = block[19] == 4 ? 4 : 3;
    info->videoInput = block[20];
    info->maxHorizontalCm = block[21];
    info->maxVerticalCm = block[22];
    // Byte 23 holds gamma times 100, minus 100: 120 gives 220, a gamma of 2.2.
    info->gamma = static_cast<uint16_t>(block[23] + 100);
    info->features = block[24];

    // Low bits: byte 25 for red and green, byte 26 for blue and white, two bits per coordinate.
    for (int i = 0; i < 8; ++i) {
        // For i = 0 (red x) the low bits are bits 7-6 of byte 25; for i = 5 (blue y) they are bits
        // 5-4 of byte 26.
        const uint8_t lowByte = block[25 + i / 4];
        const int shift = 6 - 2 * (i % 4);
        const int value = (block[27 + i] << 2) | ((lowByte >> shift) & 0x3);
        info->chromaticity[i] = DecodeChromaticity(value);
    }
    info->establishedTimings1 = block[35];
    info->establishedTimings2 = block[36];
    info->manufacturerTimings = block[37];
    for (int i = 0; i < 8; ++i)
        info->standardTimings[i] = EDIDFillShort(block + 38 + 2 * i);
    info->pixelClock = EDIDFillShort(block + 54);
    std::memcpy(info->detailedTiming, block + 56, 16);
    for (int d = 0; d < 3; ++d) {
        const uint8_t *b = block + 72 + 18 * d;
        EDIDDescriptorBlock &out = info->descriptors[d];
        out.header = EDIDFillShort(b);
        out.reserved1 = b[2];
        out.tag = b[3];
        out.reserved2 = b[4];
        std::memcpy(out.data, b + 5, 13);
    }

    // 0x01010101 counts as no serial number; any other number is printed as signed decimal.
    if (info->serialNumber != 0x01010101u)
        std::snprintf(info->serialText, sizeof info->serialText, "%d",
            static_cast<int32_t>(info->serialNumber));
    for (const EDIDDescriptorBlock &d : info->descriptors) {
        if (d.tag != 0xFF)
            continue;
        // A 0xFF descriptor's 13 data bytes replace the numeric text, with trailing newlines,
        // spaces, CRs and NULs stripped.
        std::memcpy(info->serialText, d.data, 13);
        info->serialText[13] = '\0';
        for (int i = 12; i >= 0; --i) {
            const char c = info->serialText[i];
            if (c != '\n' && c != ' ' && c != '\r' && c != '\0')
                break;
            info->serialText[i] = '\0';
        }
        break;
    }
    // Reached when the number was 0x01010101 and no 0xFF descriptor left any text.
    if (!info->serialText[0])
        std::strcpy(info->serialText, "0000");
    info->digitalInput = (block[20] & 0x80) ? 1 : 0;
    return 0;
}
