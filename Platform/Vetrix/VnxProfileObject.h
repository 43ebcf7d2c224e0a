#pragma once

#include "VnxTypes.h"

#include <QString>

#include <lcms2.h>

// The object behind a VnxProfile handle.
struct _VnxProfile
{
    cmsHPROFILE handle = nullptr;
    QString path;

    _VnxProfile() = default;
    _VnxProfile(const _VnxProfile &) = delete;
    _VnxProfile &operator=(const _VnxProfile &) = delete;
    ~_VnxProfile()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
};

namespace VnxProfileObject {
// Maps an ICC colour space signature to the library's code; -1 when it has none.
// Taken as a plain number: a header may name a space outside LittleCMS's enumeration.
VnxColorSpace colorSpace(cmsUInt32Number signature);
} // namespace VnxProfileObject
