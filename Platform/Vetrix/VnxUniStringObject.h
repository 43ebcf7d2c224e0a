#pragma once

#include "VnxTypes.h"

#include <QString>

#include <string>

// The object behind a VnxUniString handle.
struct _VnxUniString
{
    QString text;
    mutable std::wstring wide; // filled on demand by VnxUniStringToWide
};

namespace VnxUniStringObject {
_VnxUniString *make(const QString &text);
// The text of a string; empty for null.
QString text(const _VnxUniString *string);
// A malloc'd array of new strings (the form VnxUniStringArrayRelease frees); null when empty.
_VnxUniString **makeArray(const QStringList &texts);
} // namespace VnxUniStringObject
