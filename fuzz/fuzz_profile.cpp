// ICC profiles: the header, the tags the colour library reads itself ('desc', 'meta', 'vcgt',
// 'VCxF'), the measurement record embedded in them, and the install tool's check.
#include "FuzzScratch.h"
#include "ProfileInstallTool.h"
#include "VnxColor.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    // The install tool's check gets the raw bytes from memory, while the colour library reads the
    // copy written to disk.
    ProfileInstallTool::isRgbDisplayProfile(
        QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const QString file = FuzzScratch::writeFile(QStringLiteral("input.icc"), data, size);
    VnxUniString *path = VnxUniStringCreate(file.toUtf8().constData());
    int status = 0;
    // Calls that need an open profile run only when it opens; each returned string or map is
    // released straight away, and the creation-time fields are discarded.
    if (VnxProfile *profile = VnxProfileFromPathCreate(path, &status)) {
        VnxNameValueMapRelease(VnxProfileGetMetaDataMap(profile, &status));
        VnxUniStringRelease(VnxProfileGetCreator(profile, &status));
        VnxUniStringRelease(VnxProfileGetDeviceClass(profile, &status));
        VnxUniStringRelease(VnxProfileGetDescription(profile, &status));
        VnxProfileGetColorSpace(profile, &status);
        int y, mo, d, h, mi, s;
        VnxProfileGetCreationTime(profile, &y, &mo, &d, &h, &mi, &s, &status);
        VnxProfileRelease(profile);
    }
    // From here on every call takes the path instead of an open profile, so each runs even when
    // the profile fails to open.
    VnxUniStringRelease(VnxProfileGetCxfDataBuffer(path, &status));
    free(VnxProfileGetWhiteXYZ(path, &status));
    VnxColor **measured = nullptr;
    VnxColor **device = nullptr;
    int count = 0;
    VnxProfileExtractMeasuredData(path, &measured, &device, &count, &status);
    // Both charts are released with the one count the extraction set; the pointers start null and
    // the count at zero for when nothing is set.
    VnxReleaseChart(measured, count);
    VnxReleaseChart(device, count);
    // A fixed 768-entry buffer for the table extraction; the display-table call after it gets no
    // buffer at all.
    unsigned short table[768];
    VnxProfileExtractLutData(path, table, &count, &status);
    VnxProfileExtractDisplayLutData(path, nullptr, &count, &status);
    VnxUniStringRelease(path);
    return 0;
}
