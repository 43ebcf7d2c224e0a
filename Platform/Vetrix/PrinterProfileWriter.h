#pragma once

#include <QByteArray>
#include <QString>

class DeviceGrid;
class PrinterInverse;

// Writes a printer's output profile with LittleCMS. Internal to the library.
//
// The profile (class 'prtr', device space CMYK or RGB, PCS Lab, creator "VNTD") holds:
// - AToB0: the device grid as a 16-bit table (identity curves around it);
// - BToA0: a 33-node Lab table whose entries come from the inverse (the black generation and
//   ink limit applied there), CMYK entries rounded down and RGB entries up so that no entry
//   asks for more ink than the limit;
// - 'wtpt' D50 and the tables in absolute Lab: the measured colours are what the tables hold,
//   so every intent gives the colours as measured;
// - 'desc' the description, in the display profiles' form (IccText.h) so that a name with
//   any characters reads back whole; the chart and its readings as the CxF3 record tag 'VCxF' (layout
//   in VnxProfile.h), which VnxProfileExtractMeasuredData reads back.
// Version 2 profiles use the v2 Lab encoding of lut16 tables, version 4 the v4 one.
namespace PrinterProfileWriter {

// The whole file; false when LittleCMS cannot make it.
bool make(const DeviceGrid &grid, const PrinterInverse &inverse, int version,
    const QString &description, const QByteArray &cxf3Text, QByteArray &bytes);

} // namespace PrinterProfileWriter
