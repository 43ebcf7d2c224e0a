/*
 * Copies entries between the colour library's name/value maps and QMap<QString, QString>, turning
 * each name and value into the other string kind. Both directions stop at the first entry that
 * fails and report it in `error`. Entries copied before the failure stay in the target.
 */
#include "VnxNameValueMapUtil.h"

#include "QtUnicodeUtil.h"
#include "VnxNameValueMap.h"
#include "VnxUniString.h"

bool VnxNameValueMapUtil::convertVnxNameValueMapToQMap(
    VnxNameValueMap *map, QMap<QString, QString> &out, QString &error)
{
    int count = 0;
    int status = kVnxNoErr;
    // `out` is not cleared, and a name already in it gets the map's value.
    VnxUniString **names = VnxNameValueMapGetNames(map, &count, &status);
    if (status != kVnxNoErr) {
        VnxUniStringArrayRelease(names, count);
        error = QStringLiteral("Error converting VnxnameValueMap to QMap.");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // The same status carries through the loop. After a break it is still the error, so the
        // function returns false with `out` partly filled.
        VnxUniString *value = VnxNameValueMapGetValue(map, names[i], &status);
        if (status != kVnxNoErr) {
            VnxUniStringRelease(value);
            error = QStringLiteral("Error converting VnxnameValueMap entry to QMap entry. key: %1")
                        .arg(QtUnicodeUtil::fromUnicodeStringRef(names[i]));
            break;
        }
        out.insert(QtUnicodeUtil::fromUnicodeStringRef(names[i]),
            QtUnicodeUtil::fromUnicodeStringRef(value));
        VnxUniStringRelease(value);
    }
    VnxUniStringArrayRelease(names, count);
    return status == kVnxNoErr;
}

bool VnxNameValueMapUtil::convertQMapToVnxNameValueMap(
    VnxNameValueMap *map, const QMap<QString, QString> &entries, QString &error)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // The map keeps the entries added before the one that fails.
        if (!addQStringValueToCustomAttributes(map, it.key(), it.value())) {
            error = QStringLiteral("Error converting QMap entry to VnxnameValueMap entry. key: %1")
                        .arg(it.key());
            return false;
        }
    }
    return true;
}

bool VnxNameValueMapUtil::addQStringValueToCustomAttributes(
    VnxNameValueMap *map, const QString &name, const QString &value)
{
    VnxUniString *libraryName = QtUnicodeUtil::createUnicodeStringRef(name);
    VnxUniString *libraryValue = QtUnicodeUtil::createUnicodeStringRef(value);
    int status = kVnxNoErr;
    VnxNameValueMapAddValue(map, libraryName, libraryValue, &status);
    // Both library strings are released whether or not the add worked.
    VnxUniStringRelease(libraryName);
    VnxUniStringRelease(libraryValue);
    return status == kVnxNoErr;
}
