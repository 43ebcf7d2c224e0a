// Measured-patch files, read in each of the spaces the library takes from them.
#include "FuzzScratch.h"
#include "VnxColor.h"
#include "VnxMeasuredPatchFile.h"
#include "VnxUniString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QString file = FuzzScratch::writeFile(QStringLiteral("patches.txt"), data, size);
    VnxUniString *path = VnxUniStringCreate(file.toUtf8().constData());
    // The same file is read once per space, each read with fresh count and status so one space's
    // result does not carry into the next.
    for (VnxColorSpace space :
        {kVnxColorSpaceXYZ, kVnxColorSpaceLab, kVnxColorSpaceRGB, kVnxColorSpaceCMYK}) {
        int count = 0;
        int status = 0;
        VnxColor **colors = VnxColorMeasuredPatchesCreateFromFile(path, space, &count, &status);
        // Each chart is released with the count its create call set, or zero if that call set
        // none.
        VnxReleaseChart(colors, count);
    }
    VnxUniStringRelease(path);
    return 0;
}
