#pragma once

#include "VnxTypes.h"

#include <QString>

// Qt text to and from UTF-8 and the colour library's strings.
class QtUnicodeUtil
{
public:
    // Zero-terminated UTF-8 in a new array that the caller frees with delete[].
    static char *createUnicodeString(const QString &text);
    // A colour-library string the caller releases with VnxUniStringRelease.
    static VnxUniString *createUnicodeStringRef(const QString &text);
    static QString fromUnicode(const char *utf8);
    // Empty, not null, for a null string.
    static QString fromUnicodeStringRef(const VnxUniString *string);
};
