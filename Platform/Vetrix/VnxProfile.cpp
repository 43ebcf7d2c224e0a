/*
 * Reads ICC profile files through LittleCMS and hands their contents back as new library strings,
 * maps and arrays. VnxProfileFromPathCreate wraps an opened cmsHPROFILE in a _VnxProfile, and the
 * header queries read from that handle. The path-based queries instead open the file for a single
 * call through openPath, and a unique_ptr closes it on every return. Every function reports
 * through setStatus, so callers must read the status before trusting a result.
 */
#include "VnxProfile.h"

#include "ColorMath.h"
#include "IccProfileFile.h"
#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxColorObject.h"
#include "VnxCxf3.h"
#include "VnxNameValueMapObject.h"
#include "VnxProfileObject.h"
#include "VnxUniString.h"
#include "VnxUniStringObject.h"

#include <QVector>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

namespace {

// Emits the four bytes most significant first, so the characters come out in the order they are
// stored in the file. A zero signature gives an empty string, not four NUL characters.
QString signatureText(cmsUInt32Number signature)
{
    if (signature == 0)
        return {};
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.append(QChar(char((signature >> shift) & 0xFF)));
    return text;
}

// The caller owns the new string. A null from make is reported as kVnxErrMemory; otherwise the
// status is overwritten with kVnxNoErr.
VnxUniString *textResult(const QString &text, int *status)
{
    VnxUniString *string = VnxUniStringObject::make(text);
    setStatus(status, string ? kVnxNoErr : kVnxErrMemory);
    return string;
}

// Sets kVnxNoErr on success, so callers that go on to succeed need not set the status again.
bool usable(const VnxProfile *profile, int *status)
{
    setStatus(status, profile ? kVnxNoErr : kVnxErrParam);
    return profile != nullptr;
}

// Opens the file named by a library string for one query.
std::unique_ptr<_VnxProfile> openPath(const VnxUniString *path, int *status)
{
    if (!path) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    // The status starts as kVnxErrParam so that a failure which never sets it still reads as an
    // error. The profile is handed on only when the status is kVnxNoErr; in any other case the
    // unique_ptr frees it.
    int result = kVnxErrParam;
    std::unique_ptr<_VnxProfile> profile(VnxProfileFromPathCreate(path, &result));
    setStatus(status, result);
    return result == kVnxNoErr ? std::move(profile) : nullptr;
}

// Backs both 'vcgt' entry points. With tableRequired, a null table is an error; without it, a null
// table asks only for the count. The count is zeroed first, so every early return leaves 0.
void lutData(
    const VnxUniString *path, unsigned short *table, int *count, bool tableRequired, int *status)
{
    if (count)
        *count = 0;
    if (!count || (tableRequired && !table)) {
        setStatus(status, kVnxErrParam);
        return;
    }
    std::unique_ptr<_VnxProfile> profile = openPath(path, status);
    if (!profile)
        return;
    QVector<quint16> values;
    int size = 0;
    // The size is passed out even when the table is refused, so the caller learns the refused
    // size. Values are copied only on success, and the table must have room for size entries.
    const int result = IccProfileFile::videoCardTable(profile->handle, values, size);
    *count = size;
    if (result == kVnxNoErr && table)
        std::copy(values.cbegin(), values.cend(), table);
    setStatus(status, result);
}

// What an instrument reads, and what a device is driven with.
bool isReadingSpace(VnxColorSpace space)
{
    return space == kVnxColorSpaceXYZ || space == kVnxColorSpaceLab || space == kVnxColorSpaceYxy
        || space == kVnxColorSpaceSpectral;
}

bool isDeviceSpace(VnxColorSpace space)
{
    // The five-to-eight channel spaces are tested as one range, which holds only while
    // kVnxColorSpaceDevice5 to Device8 are consecutive codes. Gray counts as neither a device
    // space nor a reading space.
    return space == kVnxColorSpaceRGB || space == kVnxColorSpaceCMYK
        || (space >= kVnxColorSpaceDevice5 && space <= kVnxColorSpaceDevice8);
}

} // namespace

namespace VnxProfileObject {

// The MCHn and ncolor signatures for the same channel count map to the same code.
VnxColorSpace colorSpace(cmsUInt32Number signature)
{
    switch (signature) {
    case cmsSigXYZData:
        return kVnxColorSpaceXYZ;
    case cmsSigLabData:
        return kVnxColorSpaceLab;
    case cmsSigGrayData:
        return kVnxColorSpaceGray;
    case cmsSigRgbData:
        return kVnxColorSpaceRGB;
    case cmsSigCmykData:
        return kVnxColorSpaceCMYK;
    case cmsSigMCH5Data:
    case cmsSig5colorData:
        return kVnxColorSpaceDevice5;
    case cmsSigMCH6Data:
    case cmsSig6colorData:
        return kVnxColorSpaceDevice6;
    case cmsSigMCH7Data:
    case cmsSig7colorData:
        return kVnxColorSpaceDevice7;
    case cmsSigMCH8Data:
    case cmsSig8colorData:
        return kVnxColorSpaceDevice8;
    default:
        return -1;
    }
}

} // namespace VnxProfileObject

VnxProfile *VnxProfileFromPathCreate(const VnxUniString *path, int *status)
{
    if (!path) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    cmsHPROFILE handle = nullptr;
    const int result = IccProfileFile::open(path->text, handle);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    auto *profile = new (std::nothrow) _VnxProfile;
    // Until the handle is stored in a _VnxProfile nothing owns it, so this failure path must close
    // it here; after that, the destructor closes it.
    if (!profile) {
        cmsCloseProfile(handle);
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    profile->handle = handle;
    profile->path = path->text;
    setStatus(status, kVnxNoErr);
    return profile;
}

void VnxProfileRelease(VnxProfile *profile)
{
    delete profile;
}

VnxNameValueMap *VnxProfileGetMetaDataMap(const VnxProfile *profile, int *status)
{
    if (!usable(profile, status))
        return nullptr;
    QVector<QPair<QString, QString>> entries;
    const int result = IccProfileFile::dictionary(profile->handle, entries);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    auto *map = new (std::nothrow) _VnxNameValueMap;
    if (!map) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    for (const auto &entry : entries)
        map->set(entry.first, entry.second);
    setStatus(status, kVnxNoErr);
    return map;
}

VnxUniString *VnxProfileGetCreator(const VnxProfile *profile, int *status)
{
    return usable(profile, status)
        ? textResult(signatureText(cmsGetHeaderCreator(profile->handle)), status)
        : nullptr;
}

void VnxProfileGetCreationTime(const VnxProfile *profile, int *year, int *month, int *day,
    int *hour, int *minute, int *second, int *status)
{
    if (!year || !month || !day || !hour || !minute || !second) {
        setStatus(status, kVnxErrParam);
        return;
    }
    if (!usable(profile, status))
        return;
    struct tm when = {};
    // LittleCMS fills a struct tm, which counts years from 1900 and months from 0, hence the added
    // 1900 and 1 below.
    if (!cmsGetHeaderCreationDateTime(profile->handle, &when)) {
        setStatus(status, kVnxErrProfile);
        return;
    }
    *year = when.tm_year + 1900;
    *month = when.tm_mon + 1;
    *day = when.tm_mday;
    *hour = when.tm_hour;
    *minute = when.tm_min;
    *second = when.tm_sec;
}

VnxColorSpace VnxProfileGetColorSpace(const VnxProfile *profile, int *status)
{
    if (!usable(profile, status))
        return -1;
    // The signature is passed as a plain number, so an unlisted space reaches the default case.
    // That case returns -1 together with kVnxErrColorSpace; a mapped space keeps the kVnxNoErr
    // that usable set.
    const VnxColorSpace space
        = VnxProfileObject::colorSpace(cmsUInt32Number(cmsGetColorSpace(profile->handle)));
    if (space < 0)
        setStatus(status, kVnxErrColorSpace);
    return space;
}

VnxUniString *VnxProfileGetDeviceClass(const VnxProfile *profile, int *status)
{
    return usable(profile, status)
        ? textResult(signatureText(cmsGetDeviceClass(profile->handle)), status)
        : nullptr;
}

VnxUniString *VnxProfileGetDescription(const VnxProfile *profile, int *status)
{
    if (!usable(profile, status))
        return nullptr;
    QString text;
    const int result = IccProfileFile::description(profile->handle, text);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    return textResult(text, status);
}

VnxUniString *VnxProfileGetLocation(const VnxProfile *profile, int *status)
{
    return usable(profile, status) ? textResult(profile->path, status) : nullptr;
}

VnxUniString *VnxProfileGetCxfDataBuffer(const VnxUniString *path, int *status)
{
    std::unique_ptr<_VnxProfile> profile = openPath(path, status);
    if (!profile)
        return nullptr;
    QByteArray text;
    const int result = IccProfileFile::cxfText(profile->handle, text);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    return textResult(QString::fromUtf8(text), status);
}

double *VnxProfileGetWhiteXYZ(const VnxUniString *path, int *status)
{
    std::unique_ptr<_VnxProfile> profile = openPath(path, status);
    if (!profile)
        return nullptr;
    const auto *media
        = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile->handle, cmsSigMediaWhitePointTag));
    const auto *lumi
        = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile->handle, cmsSigLuminanceTag));
    // The negated comparisons also reject a NaN Y, which a plain "<= 0" test would let through.
    if (!media || !lumi || !(media->Y > 0.0) || !(lumi->Y > 0.0)) {
        setStatus(status, kVnxErrNotFound);
        return nullptr;
    }
    ColorMath::Triple white {media->X, media->Y, media->Z};
    // A white stored as D50 with an adaptation matrix is the display's white adapted to the
    // connection space; the inverse matrix takes it back. Otherwise it is the white itself.
    const auto *chad
        = static_cast<const double *>(cmsReadTag(profile->handle, cmsSigChromaticAdaptationTag));
    // Each component must lie within 1e-3 of LittleCMS's D50 for the white to count as D50. 'chad'
    // is read as nine doubles in row order.
    const cmsCIEXYZ *d50 = cmsD50_XYZ();
    const bool isD50 = std::fabs(media->X - d50->X) < 1e-3 && std::fabs(media->Y - d50->Y) < 1e-3
        && std::fabs(media->Z - d50->Z) < 1e-3;
    if (chad && isD50) {
        const double m[3][3] = {
            {chad[0], chad[1], chad[2]}, {chad[3], chad[4], chad[5]}, {chad[6], chad[7], chad[8]}};
        double inverse[3][3];
        if (!ColorMath::invert3x3(m, inverse)) {
            setStatus(status, kVnxErrProfile);
            return nullptr;
        }
        // The copy keeps the input intact while white is rewritten row by row; without it, later
        // rows would read components that are already converted.
        const ColorMath::Triple adapted = white;
        for (int r = 0; r < 3; ++r)
            white[r] = inverse[r][0] * adapted[0] + inverse[r][1] * adapted[1]
                + inverse[r][2] * adapted[2];
    }
    auto *xyz = static_cast<double *>(std::malloc(3 * sizeof(double)));
    // Y is the divisor below, so it must still be positive after the inverse. free(nullptr) does
    // nothing, and the status tells a failed allocation apart from a bad white.
    if (!xyz || !(white[1] > 0.0)) {
        std::free(xyz);
        setStatus(status, xyz ? kVnxErrProfile : kVnxErrMemory);
        return nullptr;
    }
    // For example, a white of (0.95, 1.00, 1.09) with a 'lumi' Y of 120 gives a scale of 120 and
    // an XYZ of (114, 120, 130.8).
    const double scale = lumi->Y / white[1];
    for (int i = 0; i < 3; ++i)
        xyz[i] = white[i] * scale;
    setStatus(status, kVnxNoErr);
    return xyz;
}

void VnxProfileExtractMeasuredData(
    const VnxUniString *path, VnxColor ***measured, VnxColor ***device, int *count, int *status)
{
    // The outputs are cleared first, so any failure leaves null arrays and a zero count.
    if (measured)
        *measured = nullptr;
    if (device)
        *device = nullptr;
    if (count)
        *count = 0;
    if (!measured || !device || !count) {
        setStatus(status, kVnxErrParam);
        return;
    }
    int result = kVnxErrParam;
    VnxUniString *text = VnxProfileGetCxfDataBuffer(path, &result);
    if (!text) {
        setStatus(status, result);
        return;
    }
    VnxCxf3Stream *stream = VnxCxf3OpenStream(&result);
    // The UTF-8 copy is made before the string is released, and it must outlive VnxCxf3ReadStream,
    // which is handed its buffer.
    const QByteArray utf8 = text->text.toUtf8();
    VnxUniStringRelease(text);
    VnxCxf3ReadStream(stream, utf8.constData(), &result);
    VnxColor **targets = nullptr, **readings = nullptr;
    unsigned long targetCount = 0, readingCount = 0;
    if (result == kVnxNoErr) {
        std::unique_ptr<_VnxUniString> targetName(
            VnxUniStringObject::make(QStringLiteral("Targets")));
        std::unique_ptr<_VnxUniString> readingName(
            VnxUniStringObject::make(QStringLiteral("Measurements")));
        // The second group is read only when the first succeeded. Equal lengths are required
        // because targets and readings are paired by index.
        VnxCxf3GetColors(stream, targetName.get(), &targets, &targetCount, &result);
        if (result == kVnxNoErr)
            VnxCxf3GetColors(stream, readingName.get(), &readings, &readingCount, &result);
        if (result == kVnxNoErr && targetCount != readingCount)
            result = kVnxErrParse;
    }
    // A record whose groups hold the wrong kinds of colour (swapped, say) would hand out device
    // values as readings.
    for (unsigned long i = 0; result == kVnxNoErr && i < readingCount; ++i) {
        if (!isReadingSpace(readings[i]->space) || !isDeviceSpace(targets[i]->space))
            result = kVnxErrColorSpace;
    }
    int ignored = 0;
    // The stream is closed on every path, and its close status is dropped so that it cannot mask
    // the read result.
    VnxCxf3CloseStream(stream, &ignored);
    if (result != kVnxNoErr) {
        // On failure both arrays are released here, with the counts that were read, so the caller
        // is left nothing to free.
        VnxReleaseChart(targets, int(targetCount));
        VnxReleaseChart(readings, int(readingCount));
        setStatus(status, result);
        return;
    }
    *measured = readings;
    *device = targets;
    *count = int(readingCount);
    setStatus(status, kVnxNoErr);
}

void VnxProfileExtractLutData(
    const VnxUniString *path, unsigned short *table, int *count, int *status)
{
    // Here the table is required; the count alone cannot be asked for.
    lutData(path, table, count, true, status);
}

void VnxProfileExtractDisplayLutData(
    const VnxUniString *path, unsigned short *table, int *count, int *status)
{
    // A null table is allowed here, so a first call can learn the count and a second call can fill
    // a buffer of that size.
    lutData(path, table, count, false, status);
}
