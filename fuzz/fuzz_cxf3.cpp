// CxF3 records: read into a stream, every group taken out, and written back.
#include "FuzzScratch.h"
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxNameValueMap.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    // The library takes zero-terminated text.
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    // Every call shares this status and overwrites it, so only the read's own result decides
    // whether the stream is queried.
    int status = 0;
    // The three slots start null, so any the call leaves unset are still null when each is
    // released.
    VnxUniString *versions[3] = {nullptr, nullptr, nullptr};
    VnxCxf3GetFileVersionOnly(text.constData(), &versions[0], &versions[1], &versions[2], &status);
    for (VnxUniString *version : versions)
        VnxUniStringRelease(version);

    VnxCxf3Stream *stream = VnxCxf3OpenStream(&status);
    VnxCxf3ReadStream(stream, text.constData(), &status);
    // When the read fails, nothing is queried, but the stream is still closed below.
    if (status == kVnxNoErr) {
        int groups = 0;
        VnxUniString **names = VnxCxf3GetVetrixColorGroupNames(stream, &groups, &status);
        // A null names list skips the loop, and groups bounds the index.
        for (int i = 0; names && i < groups; ++i) {
            // Both calls below get this count; the value GetColors leaves is the one
            // VnxReleaseChart gets along with the colours.
            unsigned long count = 0;
            VnxCxf3GetColorSpacesForGroupID(stream, names[i], &count, &status);
            VnxColor **colors = nullptr;
            VnxCxf3GetColors(stream, names[i], &colors, &count, &status);
            VnxReleaseChart(colors, int(count));
        }
        // Each object made here is released right after the stream fills it.
        VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
        VnxCxf3GetDisplayProfileParams(stream, params, &status);
        VnxProfileDisplayParamsRelease(params);
        VnxNameValueMap *attributes = VnxNameValueMapCreate(&status);
        VnxCxf3GetCustomAttributes(stream, attributes, &status);
        VnxNameValueMapRelease(attributes);
        const char *written = nullptr;
        int length = 0;
        VnxCxf3WriteStream(stream, &written, &length, &status);
    }
    // Reached on both paths, so each opened stream is closed.
    VnxCxf3CloseStream(stream, &status);
    return 0;
}
