/*
 * Checks a display's EDID base block (fixed header and checksum) and unpacks its vendor, product,
 * serial, date and native width into an Info that replaces the caller's only on success.
 */
#include "Edid.h"

namespace Edid {

bool parse(const QByteArray &edid, Info &info)
{
    static const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < 128)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(edid.constData());
    unsigned int sum = 0;
    // One pass compares the first eight bytes with the header and sums all 128; any extension
    // blocks after byte 128 are ignored.
    for (int i = 0; i < 128; ++i) {
        if (i < 8 && b[i] != header[i])
            return false;
        sum += b[i];
    }
    // A valid block's bytes sum to zero modulo 256.
    if (sum % 256 != 0)
        return false;

    Info out;
    out.manufacturerId = (unsigned(b[8]) << 8) | b[9];
    // Three 5-bit letters with 1 standing for A, for example 0x0421 gives 1, 1, 1, which is AAA;
    // codes outside 1..26 become '?'.
    for (int shift : {10, 5, 0}) {
        const unsigned int letter = (out.manufacturerId >> shift) & 0x1F;
        out.vendor.append(letter >= 1 && letter <= 26 ? QChar('A' + int(letter) - 1) : QChar('?'));
    }
    out.productCode = b[10] | (unsigned(b[11]) << 8);
    out.serialNumber
        = b[12] | (unsigned(b[13]) << 8) | (unsigned(b[14]) << 16) | (unsigned(b[15]) << 24);
    out.week = b[16];
    out.year = 1990 + b[17];
    // A zero pixel clock in bytes 54-55 marks a display descriptor rather than a timing, so the
    // width stays 0. Otherwise byte 56 holds the low eight bits and byte 58's high nibble adds
    // bits 8-11.
    if (b[54] != 0 || b[55] != 0)
        out.nativeWidth = b[56] | ((b[58] & 0xF0) << 4);
    info = out;
    return true;
}

} // namespace Edid
