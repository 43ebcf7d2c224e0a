#pragma once

#include "VnxTypes.h"

#include <QMap>
#include <QString>

// Converts between the colour library's name-value maps and Qt maps. Errors come back as text
// for the caller to log; neither map is cleared on failure.
class VnxNameValueMapUtil
{
public:
    static bool convertVnxNameValueMapToQMap(
        VnxNameValueMap *map, QMap<QString, QString> &out, QString &error);
    static bool convertQMapToVnxNameValueMap(
        VnxNameValueMap *map, const QMap<QString, QString> &entries, QString &error);
    static bool addQStringValueToCustomAttributes(
        VnxNameValueMap *map, const QString &name, const QString &value);
};
