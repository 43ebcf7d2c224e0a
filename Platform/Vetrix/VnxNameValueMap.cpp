/*
 * Implements the text map handles on _VnxNameValueMap, a vector of name/value pairs searched
 * linearly, so lookups and adds take time in proportion to the number of entries. Each entry point
 * checks its handles and reports through setStatus. Strings are handed out as new objects that the
 * caller owns.
 */
#include "VnxNameValueMap.h"

#include "StatusOut.h"
#include "VnxNameValueMapObject.h"
#include "VnxUniString.h"
#include "VnxUniStringObject.h"

#include <QStringList>

#include <new>

bool _VnxNameValueMap::set(const QString &name, const QString &value)
{
    // Rejected here so that an empty name is never stored; AddValue reports it as kVnxErrParam.
    if (name.isEmpty())
        return false;
    const int index = indexOf(name);
    // Replacing in place keeps the entry at the position where it was first added.
    if (index >= 0)
        entries[index].second = value;
    else
        entries.append({name, value});
    return true;
}

int _VnxNameValueMap::indexOf(const QString &name) const
{
    // Exact QString comparison, so names that differ only by case are different names.
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).first == name)
            return i;
    return -1;
}

VnxNameValueMap *VnxNameValueMapCreate(int *status)
{
    auto *map = new (std::nothrow) _VnxNameValueMap;
    setStatus(status, map ? kVnxNoErr : kVnxErrMemory);
    return map;
}

VnxNameValueMap *VnxNameValueMapCopy(const VnxNameValueMap *map, int *status)
{
    if (!map) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    // Copy-constructs the whole entry vector, so later changes to either map do not reach the
    // other.
    auto *copy = new (std::nothrow) _VnxNameValueMap(*map);
    setStatus(status, copy ? kVnxNoErr : kVnxErrMemory);
    return copy;
}

void VnxNameValueMapRelease(VnxNameValueMap *map)
{
    delete map;
}

void VnxNameValueMapAddValue(
    VnxNameValueMap *map, const VnxUniString *name, const VnxUniString *value, int *status)
{
    if (!map || !name || !value || !map->set(name->text, value->text)) {
        setStatus(status, kVnxErrParam);
        return;
    }
    setStatus(status, kVnxNoErr);
}

VnxUniString **VnxNameValueMapGetNames(const VnxNameValueMap *map, int *count, int *status)
{
    if (count)
        *count = 0;
    if (!map || !count) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    QStringList names;
    for (const auto &entry : map->entries)
        names.append(entry.first);
    VnxUniString **array = VnxUniStringObject::makeArray(names);
    // An empty list may give a null array, which counts as success; a null array for a non-empty
    // list is taken as lack of memory.
    if (!names.isEmpty() && !array) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    *count = names.size();
    setStatus(status, kVnxNoErr);
    return array;
}

VnxUniString *VnxNameValueMapGetValue(
    const VnxNameValueMap *map, const VnxUniString *name, int *status)
{
    if (!map || !name) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    const int index = map->indexOf(name->text);
    if (index < 0) {
        setStatus(status, kVnxErrNotFound);
        return nullptr;
    }
    // A fresh string on each call, so the map may change or be released afterwards.
    VnxUniString *value = VnxUniStringObject::make(map->entries.at(index).second);
    setStatus(status, value ? kVnxNoErr : kVnxErrMemory);
    return value;
}
