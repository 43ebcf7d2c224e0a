#pragma once

#include "ProfileContent.h"

#include <QByteArray>
#include <QString>

// Writes a display profile (RGB, XYZ connection space) with LittleCMS, version 2 or 4, then
// sets the header's creator and date, which LittleCMS has no setters for, and recomputes
// the profile ID.
class IccProfileWriter
{
public:
    // The run's CxF3 record, in the colour library's private tag 'VCxF': the type 'VCxF', four
    // reserved zero bytes, the text's length in bytes (big-endian 32 bit), then the UTF-8
    // text without a terminating zero.
    static constexpr quint32 kCxf3Tag = 0x56437846; // 'VCxF'
    // The display's identification, written as given.
    static constexpr quint32 kMmodTag = 0x6d6d6f64; // 'mmod'
    static constexpr int kGridPoints = 17;
    // The inverse direction is what applications use to show colours: a finer grid.
    static constexpr int kInverseGridPoints = 33;

    static bool write(const ProfileContent &content, QByteArray &bytes, QString *error);
};
