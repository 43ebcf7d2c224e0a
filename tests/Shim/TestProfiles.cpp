/*
 * Writes small ICC profiles with LittleCMS, and plain files, for the install tests. The profiles
 * are an sRGB display profile that can carry a description, the same sRGB profile marked as an
 * input device, a Lab v4 profile, and a CMYK output profile built from flat lookup tables. Each
 * writer returns false as soon as any step fails, and every profile handle ends in a call to
 * cmsCloseProfile, either in save or on the writer's own failure path.
 */
#include "TestProfiles.h"

#include <QFile>

#include <lcms2.h>

namespace {

// Takes ownership of `profile` and closes it whether or not the save worked; a null handle just
// yields false. The path goes through QFile::encodeName so that non-ASCII names reach the file
// system in its local encoding.
bool save(cmsHPROFILE profile, const QString &path)
{
    if (!profile)
        return false;
    const bool saved = cmsSaveProfileToFile(profile, QFile::encodeName(path).constData());
    cmsCloseProfile(profile);
    return saved;
}

// A grid of two points per input channel whose entries are all `value`.
cmsStage *flatClut(cmsUInt32Number inputs, cmsUInt32Number outputs, cmsUInt16Number value)
{
    // Two grid points per input channel give 2^inputs nodes, each holding `outputs` values. For
    // example, flatClut(4, 3) needs 16 * 3 = 48 entries and flatClut(3, 4) needs 8 * 4 = 32.
    const cmsUInt32Number entries = (1u << inputs) * outputs;
    QVector<cmsUInt16Number> table(int(entries), value);
    return cmsStageAllocCLut16bit(nullptr, 2, inputs, outputs, table.constData());
}

} // namespace

namespace TestProfiles {

bool writeRgbDisplayProfile(const QString &path, const char *description)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    // Without a description the stock sRGB profile is saved as it is; a null profile falls through
    // to save, which returns false.
    if (profile && description) {
        cmsMLU *text = cmsMLUalloc(nullptr, 1);
        const bool written = text && cmsMLUsetASCII(text, "en", "US", description)
            && cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
        // save is never reached on this path, so the profile must be closed here.
        if (!written) {
            cmsCloseProfile(profile);
            return false;
        }
    }
    return save(profile, path);
}

bool writeRgbInputProfile(const QString &path)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    // Only the device class changes and the colour space stays RGB, so this file tests rejection
    // by class alone.
    if (profile)
        cmsSetDeviceClass(profile, cmsSigInputClass);
    return save(profile, path);
}

bool writeLabProfile(const QString &path)
{
    return save(cmsCreateLab4Profile(nullptr), path);
}

bool writeCmykPrinterProfile(const QString &path)
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    if (!profile)
        return false;
    // CMYK data with a Lab connection space needs AToB0 (4 in, 3 out) and BToA0 (3 in, 4 out)
    // tables and a media white point.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);

    cmsPipeline *toLab = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipeline *fromLab = cmsPipelineAlloc(nullptr, 3, 4);
    bool ok = toLab && fromLab && cmsPipelineInsertStage(toLab, cmsAT_END, flatClut(4, 3, 0x8000))
        && cmsPipelineInsertStage(fromLab, cmsAT_END, flatClut(3, 4, 0x4000))
        && cmsWriteTag(profile, cmsSigAToB0Tag, toLab)
        && cmsWriteTag(profile, cmsSigBToA0Tag, fromLab)
        && cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // Each pipeline is freed, if it was allocated, on the success path and the failure path alike.
    if (toLab)
        cmsPipelineFree(toLab);
    if (fromLab)
        cmsPipelineFree(fromLab);
    if (!ok) {
        cmsCloseProfile(profile);
        return false;
    }
    return save(profile, path);
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Succeeds only when every byte is written; for an empty array write returns 0, which equals
    // the size, so an empty file counts as written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace TestProfiles
