#pragma once

#include <QByteArray>
#include <QString>

// What the library reads from a display's E-EDID base block.
namespace Edid {

struct Info
{
    unsigned int manufacturerId = 0; // bytes 8-9, big-endian
    QString vendor; // the three-letter PNP ID those bytes encode
    unsigned int productCode = 0; // bytes 10-11, little-endian
    unsigned int serialNumber = 0; // bytes 12-15, little-endian
    int week = 0; // byte 16
    int year = 0; // byte 17 + 1990
    int nativeWidth = 0; // the first detailed timing's active pixels; 0 if none
};

// False unless the block is at least 128 bytes with the fixed header and a valid checksum.
bool parse(const QByteArray &edid, Info &info);

} // namespace Edid
