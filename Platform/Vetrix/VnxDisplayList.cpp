/*
 * Builds the display list handed out through the C interface. Each system display description
 * becomes a heap-allocated _VnxDisplayInfo holding its id, name, a hardware id and vendor flags
 * taken from its E-EDID, and the entries sit in a calloc'd array in system order. The caller owns
 * the array until VnxDisplayInfoListRelease, and each getter reads one field of one entry,
 * reporting a null entry through the status. VnxGet_mmod_TagInfo reads the list again on every
 * call and parses the chosen display's E-EDID directly, without making an entry.
 */
#include "VnxDisplayList.h"

#include "Edid.h"
#include "IDisplayList.h"
#include "StatusOut.h"
#include "SystemServices.h"
#include "VnxUniStringObject.h"

#include <cstdlib>
#include <new>

struct _VnxDisplayInfo
{
    int id = -1;
    _VnxUniString name;
    _VnxUniString hardwareId;
    bool apple = false;
    bool apple4k = false;
};

namespace {

constexpr int kWidth4k = 3840;

_VnxDisplayInfo *makeInfo(const DisplayDescription &display)
{
    auto *info = new (std::nothrow) _VnxDisplayInfo;
    if (!info)
        return nullptr;
    info->id = display.id;
    info->name.text = display.name;
    Edid::Info edid;
    if (Edid::parse(display.edid, edid)) {
        // The product code is padded to four upper-case hex digits, so 0x40F3 gives the vendor
        // followed by "40F3" and 0x1A gives the vendor followed by "001A".
        info->hardwareId.text = edid.vendor
            + QStringLiteral("%1").arg(edid.productCode, 4, 16, QLatin1Char('0')).toUpper();
        info->apple = edid.vendor == QLatin1String("APP");
        // The vendor test comes first, so a display whose vendor is not "APP" keeps apple4k false
        // at any width.
        info->apple4k = info->apple && edid.nativeWidth >= kWidth4k;
    } else {
        // Without a parsable E-EDID, both vendor flags keep their false defaults.
        info->hardwareId.text = display.outputName;
    }
    return info;
}

bool usable(const VnxDisplayInfo *info, int *status)
{
    // Every getter goes through here, so a null entry sets kVnxErrParam and the getter returns its
    // fallback: -1, null or false.
    setStatus(status, info ? kVnxNoErr : kVnxErrParam);
    return info != nullptr;
}

} // namespace

VnxDisplayInfo **VnxGetDisplayList(int *count, int *status, int options)
{
    // Zeroed before validation, so every failure path leaves count at 0.
    if (count)
        *count = 0;
    if (!count || (options != kVnxDisplayListAll && options != kVnxDisplayListOnline)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    if (displays.isEmpty()) {
        setStatus(status, kVnxNoErr);
        return nullptr;
    }
    // A failed calloc leaves list null, which skips the loop and reports kVnxErrMemory below.
    auto **list
        = static_cast<VnxDisplayInfo **>(std::calloc(size_t(displays.size()), sizeof(void *)));
    bool mirrored = false;
    for (int i = 0; list && i < displays.size(); ++i) {
        list[i] = makeInfo(displays.at(i));
        // One mirrored display is enough to flag the whole list, yet the list is still returned.
        mirrored = mirrored || displays.at(i).mirrored;
        if (!list[i]) {
            // When entry i fails, entries 0..i-1 exist, so releasing with count i frees exactly
            // those and the array; the null list also ends the loop.
            VnxDisplayInfoListRelease(list, i);
            list = nullptr;
        }
    }
    if (!list) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    *count = displays.size();
    // kVnxErrMirroredDisplays comes with a valid list and count, which the caller still has to
    // release.
    setStatus(status, mirrored ? kVnxErrMirroredDisplays : kVnxNoErr);
    return list;
}

void VnxDisplayInfoListRelease(VnxDisplayInfo **list, int count)
{
    if (!list)
        return;
    // count must be the one VnxGetDisplayList gave. Entries are freed with delete because makeInfo
    // used new, and the array with free because it came from calloc.
    for (int i = 0; i < count; ++i)
        delete list[i];
    std::free(list);
}

int VnxDisplayInfoGetDisplayId(const VnxDisplayInfo *info, int *status)
{
    return usable(info, status) ? info->id : -1;
}

const VnxUniString *VnxDisplayInfoGetDisplayName(const VnxDisplayInfo *info, int *status)
{
    return usable(info, status) ? &info->name : nullptr;
}

const VnxUniString *VnxDisplayInfoGetDisplayHardwareId(const VnxDisplayInfo *info, int *status)
{
    return usable(info, status) ? &info->hardwareId : nullptr;
}

bool VnxDisplayInfoGetIsAppleDisplay(const VnxDisplayInfo *info, int *status)
{
    return usable(info, status) && info->apple;
}

bool VnxDisplayInfoGetIsiMac4kOrAbove(const VnxDisplayInfo *info, int *status)
{
    return usable(info, status) && info->apple4k;
}

void VnxGet_mmod_TagInfo(int displayIndex, unsigned int *manufacturer, unsigned int *model,
    unsigned int *serialNumber, unsigned int *date, int *status)
{
    if (!manufacturer || !model || !serialNumber || !date) {
        setStatus(status, kVnxErrParam);
        return;
    }
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    // The index is a position in the list as read now, so a display that appears or disappears
    // between calls shifts the indices.
    if (displayIndex < 0 || displayIndex >= displays.size()) {
        setStatus(status, kVnxErrNotFound);
        return;
    }
    Edid::Info edid;
    // On this failure and the earlier ones the outputs stay untouched. On success the date packs
    // the year above the week, so week 5 gives a low byte of 5 and the year starts at bit 8.
    if (!Edid::parse(displays.at(displayIndex).edid, edid)) {
        setStatus(status, kVnxErrProfile);
        return;
    }
    *manufacturer = edid.manufacturerId;
    *model = edid.productCode;
    *serialNumber = edid.serialNumber;
    *date = (unsigned(edid.year) << 8) | unsigned(edid.week);
    setStatus(status, kVnxNoErr);
}
