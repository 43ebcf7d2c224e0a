// Writes the profiles the programs ship with into the folder given as the only argument:
//   Lab-Profile.icm          LittleCMS's built-in CIE Lab profile (D50, v4)
//   sRGB-Profile.icc         LittleCMS's built-in sRGB profile
//   CMYK-Profile.icc         a simple CMYK output profile (see makeCmyk)
//   Varnex_LinearProfile.icc the sRGB profile with an identity 'vcgt', as a display profile
//   XYZ-Profile.icc          LittleCMS's built-in CIE XYZ identity profile
//   labpreview.icc           the CIE Lab profile in version 2 encoding, for previews
//   cmykPreview.icc          the CMYK profile's model, described for previews
//   CMYK_1..4-Profile.icc    the CMYK model with less and less black: full grey component
//                            replacement, then three quarters, a half and a quarter of it
// Runs at build time; nothing here is stored in the source tree. Every build writes the same
// bytes.

#include <lcms2.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

bool setText(cmsHPROFILE profile, cmsTagSignature tag, const char *text)
{
    cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
    const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

bool describe(cmsHPROFILE profile, const char *description)
{
    return setText(profile, cmsSigProfileDescriptionTag, description)
        && setText(profile, cmsSigCopyrightTag, "No copyright, use freely");
}

// The creation date every bundled profile carries, whenever it is built. The measuring
// profile is recognised by its bytes: the next build must write the same ones.
constexpr unsigned short kCreated[6] = {2024, 1, 1, 0, 0, 0};
// Where the ICC header keeps the creation date (six big-endian 16-bit numbers) and the ID.
constexpr std::size_t kDateOffset = 24;
constexpr std::size_t kIdOffset = 84;
constexpr std::size_t kIdLength = 16;

// The profile's bytes with the fixed creation date and the ID computed over them. LittleCMS
// stamps the time it runs at and offers no way to set another.
bool fixedBytes(cmsHPROFILE profile, std::vector<unsigned char> &bytes)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size < kIdOffset + kIdLength)
        return false;
    bytes.assign(size, 0);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        bytes[kDateOffset + 2 * i] = static_cast<unsigned char>(kCreated[i] >> 8);
        bytes[kDateOffset + 2 * i + 1] = static_cast<unsigned char>(kCreated[i] & 0xff);
    }
    cmsHPROFILE dated = cmsOpenProfileFromMem(bytes.data(), size);
    cmsUInt8Number id[kIdLength] = {};
    const bool ok = dated && cmsMD5computeID(dated);
    if (ok)
        cmsGetHeaderProfileID(dated, id);
    if (dated)
        cmsCloseProfile(dated);
    std::copy(id, id + kIdLength, bytes.begin() + kIdOffset);
    return ok;
}

bool save(cmsHPROFILE profile, const std::string &folder, const char *name)
{
    const std::string path = folder + "/" + name;
    std::vector<unsigned char> bytes;
    bool ok = profile && fixedBytes(profile, bytes);
    if (ok) {
        std::FILE *file = std::fopen(path.c_str(), "wb");
        ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file)
            ok = std::fclose(file) == 0 && ok;
    }
    if (!ok)
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    if (profile)
        cmsCloseProfile(profile);
    return ok;
}

cmsHPROFILE described(cmsHPROFILE profile, const char *description)
{
    if (profile && !describe(profile, description))
        return cmsCloseProfile(profile), nullptr;
    return profile;
}

cmsHPROFILE makeLab()
{
    return described(cmsCreateLab4Profile(nullptr), "Lab");
}

cmsHPROFILE makeSrgb(const char *description)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (profile && !describe(profile, description))
        return cmsCloseProfile(profile), nullptr;
    return profile;
}

cmsHPROFILE makeLinearDisplay()
{
    cmsHPROFILE profile = makeSrgb("Linear display profile");
    if (!profile)
        return nullptr;
    cmsUInt16Number ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = cmsUInt16Number(i * 257);
    cmsToneCurve *curve = cmsBuildTabulatedToneCurve16(nullptr, 256, ramp);
    cmsToneCurve *curves[3] = {curve, curve, curve};
    const bool ok = curve && cmsWriteTag(profile, cmsSigVcgtTag, curves);
    cmsFreeToneCurve(curve);
    if (!ok)
        return cmsCloseProfile(profile), nullptr;
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    return profile;
}

// The CMYK profile models inks as ideal filters over sRGB: a device value (c, m, y, k) shows
// as sRGB ((1 - c)(1 - k), (1 - m)(1 - k), (1 - y)(1 - k)); the way back separates with full
// grey component replacement (k = 1 - max(r, g, b)). Both directions are 16-bit CLUTs sampled
// through LittleCMS's own sRGB <-> Lab transforms.
// Appends a stage; the pipeline owns it from then on, and a stage it refuses is freed.
bool insert(cmsPipeline *pipeline, cmsStage *stage)
{
    if (!stage)
        return false;
    if (cmsPipelineInsertStage(pipeline, cmsAT_END, stage))
        return true;
    cmsStageFree(stage);
    return false;
}

struct CmykCargo
{
    cmsHTRANSFORM rgbToLab;
    cmsHTRANSFORM labToRgb;
    // The share of the grey component that black ink takes over (1: all of it).
    double blackShare;
};

int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *c = static_cast<const CmykCargo *>(cargo);
    const double k = in[3] / 65535.0;
    const double rgb[3] = {(1.0 - in[0] / 65535.0) * (1.0 - k), (1.0 - in[1] / 65535.0) * (1.0 - k),
        (1.0 - in[2] / 65535.0) * (1.0 - k)};
    cmsCIELab lab;
    cmsDoTransform(c->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *c = static_cast<const CmykCargo *>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(c->labToRgb, &lab, rgb, 1);
    for (double &v : rgb)
        v = std::clamp(v, 0.0, 1.0);
    const double k = c->blackShare * (1.0 - std::max({rgb[0], rgb[1], rgb[2]}));
    for (int i = 0; i < 3; ++i) {
        const double ink = k >= 1.0 ? 0.0 : (1.0 - rgb[i] - k) / (1.0 - k);
        out[i] = cmsUInt16Number(std::clamp(ink, 0.0, 1.0) * 65535.0 + 0.5);
    }
    out[3] = cmsUInt16Number(k * 65535.0 + 0.5);
    return 1;
}

cmsHPROFILE makeCmyk(const char *description, double blackShare)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    CmykCargo cargo {cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE),
        cmsCreateTransform(
            lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE),
        blackShare};
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsPipeline *toLab = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipeline *toCmyk = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage *clutToLab = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStage *clutToCmyk = cmsStageAllocCLut16bit(nullptr, 33, 3, 4, nullptr);
    bool ok = profile && toLab && toCmyk && clutToLab && clutToCmyk && cargo.rgbToLab
        && cargo.labToRgb && cmsStageSampleCLut16bit(clutToLab, cmykToLab, &cargo, 0)
        && cmsStageSampleCLut16bit(clutToCmyk, labToCmyk, &cargo, 0);
    // The ICC AToB/BToA layout wants curves around each table; identity ones serve.
    ok = ok && insert(toLab, cmsStageAllocToneCurves(nullptr, 4, nullptr))
        && insert(toLab, std::exchange(clutToLab, nullptr))
        && insert(toLab, cmsStageAllocToneCurves(nullptr, 3, nullptr))
        && insert(toCmyk, cmsStageAllocToneCurves(nullptr, 3, nullptr))
        && insert(toCmyk, std::exchange(clutToCmyk, nullptr))
        && insert(toCmyk, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    if (clutToLab)
        cmsStageFree(clutToLab);
    if (clutToCmyk)
        cmsStageFree(clutToCmyk);
    if (ok) {
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigOutputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
        cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
        ok = cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ())
            && cmsWriteTag(profile, cmsSigAToB0Tag, toLab)
            && cmsWriteTag(profile, cmsSigBToA0Tag, toCmyk) && describe(profile, description);
    }
    if (toLab)
        cmsPipelineFree(toLab);
    if (toCmyk)
        cmsPipelineFree(toCmyk);
    if (cargo.rgbToLab)
        cmsDeleteTransform(cargo.rgbToLab);
    if (cargo.labToRgb)
        cmsDeleteTransform(cargo.labToRgb);
    if (!ok && profile)
        return cmsCloseProfile(profile), nullptr;
    return profile;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = save(makeLab(), folder, "Lab-Profile.icm");
    ok = save(makeSrgb("sRGB"), folder, "sRGB-Profile.icc") && ok;
    ok = save(makeCmyk("CMYK", 1.0), folder, "CMYK-Profile.icc") && ok;
    ok = save(makeLinearDisplay(), folder, "Varnex_LinearProfile.icc") && ok;
    ok = save(described(cmsCreateXYZProfile(), "XYZ"), folder, "XYZ-Profile.icc") && ok;
    ok = save(described(cmsCreateLab2Profile(nullptr), "Lab preview"), folder, "labpreview.icc")
        && ok;
    ok = save(makeCmyk("CMYK preview", 1.0), folder, "cmykPreview.icc") && ok;
    const struct
    {
        const char *name;
        const char *description;
        double blackShare;
    } variants[] = {{"CMYK_1-Profile.icc", "CMYK 1", 1.0}, {"CMYK_2-Profile.icc", "CMYK 2", 0.75},
        {"CMYK_3-Profile.icc", "CMYK 3", 0.5}, {"CMYK_4-Profile.icc", "CMYK 4", 0.25}};
    for (const auto &variant : variants)
        ok = save(makeCmyk(variant.description, variant.blackShare), folder, variant.name) && ok;
    return ok ? 0 : 1;
}
