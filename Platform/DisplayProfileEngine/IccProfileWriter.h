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
    // Private tags: the run's CxF3 record as ICC text, and the display's identification.
    static constexpr quint32 kCxf3Tag = 0x43784633; // 'CxF3'
    static constexpr quint32 kMmodTag = 0x6d6d6f64; // 'mmod'
    static constexpr int kGridPoints = 17;

    static bool write(const ProfileContent &content, QByteArray &bytes, QString *error);
};
