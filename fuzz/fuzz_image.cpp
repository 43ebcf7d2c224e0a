// Pictures: transformed to the bundled sRGB profile, whole and fitted into a small box, their
// dominant colours taken, and their header read as it is to tell a user why one is refused.
#include "FuzzScratch.h"
#include "TiffHeader.h"
#include "VnxImageColors.h"
#include "VnxImageTransform.h"
#include "VnxUniString.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace {
VnxUniString *string(const QString &text)
{
    return VnxUniStringCreate(text.toUtf8().constData());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QString file = FuzzScratch::writeFile(QStringLiteral("picture.tif"), data, size);
    VnxUniString *image = string(file);
    VnxUniString *profile = string(QCoreApplication::applicationDirPath()
        + QStringLiteral("/share/Profiles/sRGB-Profile.icc"));
    VnxUniString *output = string(QDir(FuzzScratch::folder()).filePath(QStringLiteral("out.tif")));
    int status = 0;
    VnxImageTransform(image, profile, output, &status);
    // As the before-and-after page reads it: smaller, through two profiles.
    const VnxUniString *profiles[] = {profile, profile};
    VnxRenderedImage fitted[2];
    int statuses[2] = {0, 0};
    VnxImageTransformToFit(image, profiles, 2, 7, 5, nullptr, fitted, statuses, &status);
    VnxSetMaximumColorCountForImageExtraction(8);
    std::vector<double> lab(3 * 8);
    VnxExtractColorsFromImage(image, lab.data(), &status);
    const TiffHeader header(file);
    Q_UNUSED(header)
    VnxUniStringRelease(output);
    VnxUniStringRelease(profile);
    VnxUniStringRelease(image);
    return 0;
}
