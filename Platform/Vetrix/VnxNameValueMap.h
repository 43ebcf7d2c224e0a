#pragma once

#include "VnxTypes.h"

// Text-to-text maps. A map keeps its entries in the order they were first added; adding a name
// that is already present replaces its value in place. Names compare exactly (case-sensitive)
// and must not be empty.

VnxNameValueMap *VnxNameValueMapCreate(int *status);
VnxNameValueMap *VnxNameValueMapCopy(const VnxNameValueMap *map, int *status);
void VnxNameValueMapRelease(VnxNameValueMap *map);

void VnxNameValueMapAddValue(
    VnxNameValueMap *map, const VnxUniString *name, const VnxUniString *value, int *status);

// The names in order, as new strings the caller owns: release them and the array with
// VnxUniStringArrayRelease (names, count). An empty map gives null with count 0 and success.
VnxUniString **VnxNameValueMapGetNames(const VnxNameValueMap *map, int *count, int *status);

// A new string holding the value of `name` (the caller releases it); kVnxErrNotFound when the
// map has no such name.
VnxUniString *VnxNameValueMapGetValue(
    const VnxNameValueMap *map, const VnxUniString *name, int *status);
