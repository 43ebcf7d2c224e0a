/*
 * Builds an output profile in memory with LittleCMS and saves it to bytes. Both tables are filled
 * by samplers that share one Cargo. deviceToLab copies grid nodes directly, while labToDevice runs
 * the inverse for each Lab node and starts each solve from the previous answer. The pipelines are
 * built before the profile, and any LittleCMS failure makes make return false.
 */
#include "PrinterProfileWriter.h"

#include "IccHeader.h"
#include "IccText.h"
#include "PrinterInverse.h"
#include "PrinterModel.h"
#include "VnxProfile.h"

#include <QtEndian>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kLabNodes = 33;

// Passed to both samplers; only labToDevice changes it, through last and warm.
struct Cargo
{
    const DeviceGrid *grid;
    const PrinterInverse *inverse;
    bool version2;
    // The answer for the node before: the table is sampled in order, so it is a near one.
    double last[4] = {0.0, 0.0, 0.0, 0.0};
    bool warm = false;
};

int deviceToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void *data)
{
    const auto *cargo = static_cast<const Cargo *>(data);
    const int nodes = cargo->grid->nodes();
    int index[4];
    for (int i = 0; i < cargo->grid->channels(); ++i)
        index[i] = int(std::lround(in[i] * double(nodes - 1) / 65535.0));
    const ColorMath::Triple &value = cargo->grid->node(index);
    const cmsCIELab lab {value[0], value[1], value[2]};
    if (cargo->version2)
        cmsFloat2LabEncodedV2(out, &lab);
    else
        cmsFloat2LabEncoded(out, &lab);
    return 1;
}

int labToDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void *data)
{
    auto *cargo = static_cast<Cargo *>(data);
    cmsCIELab lab;
    if (cargo->version2)
        cmsLabEncoded2FloatV2(&lab, in);
    else
        cmsLabEncoded2Float(&lab, in);
    double unit[4];
    // Every node after the first starts from the previous answer; solve's return value is not
    // used.
    std::copy(cargo->last, cargo->last + 4, unit);
    cargo->inverse->solve({lab.L, lab.a, lab.b}, unit, cargo->warm);
    std::copy(unit, unit + 4, cargo->last);
    cargo->warm = true;
    const bool rgb = cargo->grid->channels() == 3;
    for (int i = 0; i < cargo->grid->channels(); ++i) {
        const double scaled = std::clamp(unit[i], 0.0, 1.0) * 65535.0;
        // With the same 0.5, CMYK floors 32767.5 to 32767, while RGB ceils it to 32768.
        out[i] = cmsUInt16Number(rgb ? std::ceil(scaled) : std::floor(scaled));
    }
    return 1;
}

struct PipelineFree
{
    void operator()(cmsPipeline *p) const { cmsPipelineFree(p); }
};
struct ProfileClose
{
    void operator()(void *p) const { cmsCloseProfile(p); }
};
using Pipeline = std::unique_ptr<cmsPipeline, PipelineFree>;

// Takes ownership of stage: frees it if insertion fails. A null stage means allocation failed.
bool append(cmsPipeline *pipeline, cmsStage *stage)
{
    if (!stage)
        return false;
    if (cmsPipelineInsertStage(pipeline, cmsAT_END, stage))
        return true;
    cmsStageFree(stage);
    return false;
}

// Curves, table, curves: the layout both lut16 and the v4 lutAtoB/lutBtoA types take.
Pipeline table(int inputs, int outputs, int nodes, cmsSAMPLER16 sampler, Cargo *cargo)
{
    Pipeline pipeline(cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), cmsUInt32Number(outputs)));
    cmsStage *clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(nodes),
        cmsUInt32Number(inputs), cmsUInt32Number(outputs), nullptr);
    // The table is sampled before any stage is inserted, so a failure here frees only clut.
    if (!pipeline || !clut || !cmsStageSampleCLut16bit(clut, sampler, cargo, 0)) {
        if (clut)
            cmsStageFree(clut);
        return nullptr;
    }
    // exchange hands clut to append, which then owns it, so the later free cannot run twice.
    const bool ok
        = append(pipeline.get(), cmsStageAllocToneCurves(nullptr, cmsUInt32Number(inputs), nullptr))
        && append(pipeline.get(), std::exchange(clut, nullptr))
        && append(
            pipeline.get(), cmsStageAllocToneCurves(nullptr, cmsUInt32Number(outputs), nullptr));
    if (clut)
        cmsStageFree(clut);
    return ok ? std::move(pipeline) : nullptr;
}

bool writeRecord(cmsHPROFILE profile, const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return true;
    // The 12-byte header holds the signature in bytes 0 to 3, zeros in 4 to 7 and the text length
    // in 8 to 11, all big-endian; empty text writes no tag.
    QByteArray data(12, '\0');
    auto *header = reinterpret_cast<uchar *>(data.data());
    qToBigEndian(quint32(kVnxCxfTagSignature), header);
    qToBigEndian(quint32(utf8.size()), header + 8);
    data.append(utf8);
    return cmsWriteRawTag(profile, cmsTagSignature(kVnxCxfTagSignature), data.constData(),
        cmsUInt32Number(data.size()));
}

} // namespace

namespace PrinterProfileWriter {

bool make(const DeviceGrid &grid, const PrinterInverse &inverse, int version,
    const QString &description, const QByteArray &cxf3Text, QByteArray &bytes)
{
    Cargo cargo {&grid, &inverse, version == 2};
    const int channels = grid.channels();
    Pipeline toLab = table(channels, 3, grid.nodes(), deviceToLab, &cargo);
    Pipeline toDevice = table(3, channels, kLabNodes, labToDevice, &cargo);
    std::unique_ptr<void, ProfileClose> profile(cmsCreateProfilePlaceholder(nullptr));
    if (!toLab || !toDevice || !profile)
        return false;
    cmsHPROFILE h = profile.get();
    // Any version other than 2 is written as 4.3.
    cmsSetProfileVersion(h, version == 2 ? 2.4 : 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, channels == 4 ? cmsSigCmykData : cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
    const bool written = IccText::writeDescription(h, version, description)
        && cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ())
        && cmsWriteTag(h, cmsSigAToB0Tag, toLab.get())
        && cmsWriteTag(h, cmsSigBToA0Tag, toDevice.get()) && writeRecord(h, cxf3Text);
    cmsUInt32Number size = 0;
    // The first call only measures; anything under the 128-byte ICC header is refused.
    if (!written || !cmsSaveProfileToMem(h, nullptr, &size) || size < 128)
        return false;
    bytes.resize(int(size));
    if (!cmsSaveProfileToMem(h, bytes.data(), &size))
        return false;
    IccHeader::finish(bytes, QByteArrayLiteral("VNTD"), version);
    return true;
}

} // namespace PrinterProfileWriter
