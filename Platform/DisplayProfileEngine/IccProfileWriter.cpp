/*
 * Turns a ProfileContent into the bytes of an ICC display profile through LittleCMS. write()
 * creates a placeholder profile, sets its header, and writes the tags: either a matrix/shaper or a
 * pair of A2B0/B2A0 pipelines, whose grids are filled by samplers that call content.forward and
 * content.inverse. It then writes the video-card curves, the optional dictionary, the raw mmod and
 * CxF3 tags, and serialises into memory. patchHeader runs last: it writes the fixed creation date
 * and the creator, then hashes the finished bytes for a version 4 ID.
 */
#include "IccProfileWriter.h"

#include "ColourMath.h"
#include "IccHeader.h"
#include "IccText.h"

#include <QtEndian>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// 16-bit XYZ in profile tables: 0x8000 is 1.0.
constexpr double kXyzOne = 32768.0;
// About 2.0: the largest XYZ a 16-bit table value can hold when 0x8000 is 1.0.
constexpr double kXyzFromTable = 65535.0 / 32768.0;
// The inverse table spans XYZ up to this on an even grid: the channels' linear outputs are
// nearly linear in XYZ, so the grid interpolates them almost exactly.
constexpr double kInverseRange = 1.1;
constexpr int kInverseCurveEntries = 4096;
// Linear outputs the display cannot reach stay in the inverse table unclipped, within these
// bounds: a cell that straddles the gamut's edge then interpolates as one inside it, and the
// drive curves after the table do the clipping.
constexpr double kInverseLow = -0.5;
constexpr double kInverseHigh = 1.5;

// Byte offset of the header's date: six big-endian 16-bit fields, from year down to second.
constexpr int kHeaderDate = 24;
// Bytes a profile takes besides its embedded record, with room to spare: two tables of
// 17 and 33 nodes a side, their curves and the small tags.
constexpr int kSerialRoom = 1 << 20;

// Deleters for the LittleCMS handles, so every early return frees what was allocated.
struct ProfileCloser
{
    void operator()(void *h) const { cmsCloseProfile(h); }
};
struct CurveFree
{
    void operator()(cmsToneCurve *c) const { cmsFreeToneCurve(c); }
};
struct PipelineFree
{
    void operator()(cmsPipeline *p) const { cmsPipelineFree(p); }
};
struct DictFree
{
    void operator()(void *d) const { cmsDictFree(d); }
};
using CurvePtr = std::unique_ptr<cmsToneCurve, CurveFree>;

// Returns false so that callers can write `return fail(...)`; the message is dropped when error is
// null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool writeXyz(cmsHPROFILE profile, cmsTagSignature tag, const Xyz &v)
{
    const cmsCIEXYZ xyz = {v.X, v.Y, v.Z};
    return cmsWriteTag(profile, tag, &xyz);
}

// Null when LittleCMS cannot build the curve; callers check every result.
CurvePtr tabulated(const QVector<quint16> &values)
{
    return CurvePtr(
        cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(values.size()), values.constData()));
}

// Stops at the first failure; curves already built stay in the array and are freed with it.
bool makeCurves(const QVector<quint16> (&values)[3], CurvePtr (&curves)[3])
{
    for (int c = 0; c < 3; ++c) {
        curves[c] = tabulated(values[c]);
        if (!curves[c])
            return false;
    }
    return true;
}

int sampleForward(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *content = static_cast<const ProfileContent *>(cargo);
    const double t[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
    const Xyz xyz = content->forward(t);
    const double v[3] = {xyz.X, xyz.Y, xyz.Z};
    for (int k = 0; k < 3; ++k)
        out[k] = cmsUInt16Number(std::clamp(std::lround(v[k] * kXyzOne), 0L, 65535L));
    return 1;
}

// Node inputs map to XYZ from 0 to 1.1, so input 32768 is about 0.55. Each linear output is
// bounded to [-0.5, 1.5], with non-finite values set to -0.5, and rescaled to 16 bits. So 0
// encodes as 16384 and 1 as 49151.
int sampleInverse(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *content = static_cast<const ProfileContent *>(cargo);
    const Xyz xyz = {kInverseRange * in[0] / 65535.0, kInverseRange * in[1] / 65535.0,
        kInverseRange * in[2] / 65535.0};
    double t[3];
    content->inverse(xyz, t);
    for (int k = 0; k < 3; ++k) {
        const double bounded
            = std::isfinite(t[k]) ? std::clamp(t[k], kInverseLow, kInverseHigh) : kInverseLow;
        out[k] = cmsUInt16Number(
            std::lround((bounded - kInverseLow) / (kInverseHigh - kInverseLow) * 65535.0));
    }
    return 1;
}

// Curves, an empty grid, curves: the pipeline owns each stage as soon as it is inserted.
bool appendStages(cmsPipeline *pipeline, cmsToneCurve *const (&before)[3], int gridPoints,
    cmsToneCurve *const (&after)[3])
{
    // The CLUT is allocated empty for the sampler to fill. A stage that fails allocation or
    // insertion, and every stage after it, is freed here, since the pipeline never took it. The
    // caller's curve arrays keep their own curves.
    cmsStage *stages[3] = {cmsStageAllocToneCurves(nullptr, 3, before),
        cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(gridPoints), 3, 3, nullptr),
        cmsStageAllocToneCurves(nullptr, 3, after)};
    bool ok = true;
    for (cmsStage *stage : stages) {
        if (ok && stage && cmsPipelineInsertStage(pipeline, cmsAT_END, stage))
            continue;
        ok = false;
        if (stage)
            cmsStageFree(stage);
    }
    return ok;
}

// The CLUT is the second stage only because appendStages was called on an empty pipeline.
cmsStage *clutOf(cmsPipeline *pipeline)
{
    return cmsStageNext(cmsPipelineGetPtrToFirstStage(pipeline));
}

bool writeTables(cmsHPROFILE profile, const ProfileContent &content)
{
    // Device to connection space: the channels' linear outputs, then the model on a grid.
    CurvePtr linear[3];
    if (!makeCurves(content.linearCurves, linear))
        return false;
    std::unique_ptr<cmsPipeline, PipelineFree> a2b(cmsPipelineAlloc(nullptr, 3, 3));
    // Identity curves after the grid: the sampler already yields encoded XYZ.
    CurvePtr identity[3] = {CurvePtr(cmsBuildGamma(nullptr, 1.0)),
        CurvePtr(cmsBuildGamma(nullptr, 1.0)), CurvePtr(cmsBuildGamma(nullptr, 1.0))};
    cmsToneCurve *linearRaw[3] = {linear[0].get(), linear[1].get(), linear[2].get()};
    cmsToneCurve *identityRaw[3] = {identity[0].get(), identity[1].get(), identity[2].get()};
    // The const_cast only fits the sampler's void* cargo; sampleForward reads the content through
    // a const pointer.
    if (!a2b || !appendStages(a2b.get(), linearRaw, IccProfileWriter::kGridPoints, identityRaw)
        || !cmsStageSampleCLut16bit(
            clutOf(a2b.get()), sampleForward, const_cast<ProfileContent *>(&content), 0)
        || !cmsWriteTag(profile, cmsSigAToB0Tag, a2b.get()))
        return false;

    // Back: an even grid over XYZ, the model inverted at each node, then each channel's
    // linear output clipped to the display's range and turned into its drive.
    QVector<quint16> toGrid(kInverseCurveEntries);
    for (int i = 0; i < kInverseCurveEntries; ++i) {
        // Entry i stands for XYZ from 0 to about 2.0, scaled onto the grid's 0 to 1.1 span. Entry
        // 2047 (XYZ about 1.0) gives about 59560. Entries above about 2252 clamp to the grid's
        // last node.
        const double xyz = double(i) / (kInverseCurveEntries - 1) * kXyzFromTable;
        toGrid[i] = quint16(std::lround(std::min(xyz, kInverseRange) / kInverseRange * 65535.0));
    }
    CurvePtr grid[3] = {tabulated(toGrid), tabulated(toGrid), tabulated(toGrid)};
    CurvePtr drive[3];
    for (int c = 0; c < 3; ++c) {
        // The linear curve never falls: one walk along it, as the outputs rise, finds the
        // smallest drive that reaches each.
        const QVector<quint16> &curve = content.linearCurves[c];
        // Interpolating between two neighbours needs at least two entries, so a shorter curve
        // refuses the table.
        if (curve.size() < 2)
            return false;
        const int last = curve.size() - 1;
        QVector<quint16> values(kInverseCurveEntries);
        int j = 0;
        for (int i = 0; i < kInverseCurveEntries; ++i) {
            // t spans sampleInverse's encoding of -0.5 to 1.5. Values below 0 want output 0, and
            // values above 1 want the top output.
            const double t = kInverseLow
                + double(i) / (kInverseCurveEntries - 1) * (kInverseHigh - kInverseLow);
            const double wanted = std::clamp(t, 0.0, 1.0) * 65535.0;
            // wanted rises with i, so j only moves forward and the whole curve is walked once.
            while (j <= last && curve[j] < wanted)
                ++j;
            double d = 1.0;
            // j at 0 means the first entry already reaches wanted, so the drive is 0. j past last
            // means none does, and d stays 1. Otherwise the drive interpolates: for the curve {0,
            // 30000, 65535} and wanted 45000, j is 2, share is about 0.422, and d is about 0.711.
            // The divisor is never zero, since curve[j-1] < wanted <= curve[j].
            if (j == 0) {
                d = 0.0;
            } else if (j <= last) {
                const double below = curve[j - 1];
                const double share = (wanted - below) / (curve[j] - below);
                d = (j - 1 + share) / last;
            }
            values[i] = quint16(std::lround(std::clamp(d, 0.0, 1.0) * 65535.0));
        }
        drive[c] = tabulated(values);
    }
    // Checked once after the loop; any tabulation may have returned null.
    if (!grid[0] || !grid[1] || !grid[2] || !drive[0] || !drive[1] || !drive[2])
        return false;
    cmsToneCurve *gridRaw[3] = {grid[0].get(), grid[1].get(), grid[2].get()};
    cmsToneCurve *driveRaw[3] = {drive[0].get(), drive[1].get(), drive[2].get()};
    std::unique_ptr<cmsPipeline, PipelineFree> b2a(cmsPipelineAlloc(nullptr, 3, 3));
    // The drive curves after the grid undo the [-0.5, 1.5] encoding, clip to the display's range
    // and give each channel's drive.
    return b2a && appendStages(b2a.get(), gridRaw, IccProfileWriter::kInverseGridPoints, driveRaw)
        && cmsStageSampleCLut16bit(
            clutOf(b2a.get()), sampleInverse, const_cast<ProfileContent *>(&content), 0)
        && cmsWriteTag(profile, cmsSigBToA0Tag, b2a.get());
}

// Per channel, writes a colourant XYZ and a tone curve from content.toneCurves.
bool writeMatrixShaper(cmsHPROFILE profile, const ProfileContent &content)
{
    CurvePtr curves[3];
    if (!makeCurves(content.toneCurves, curves))
        return false;
    const cmsTagSignature colorantTags[3]
        = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature curveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c)
        if (!writeXyz(profile, colorantTags[c], content.colorants[c])
            || !cmsWriteTag(profile, curveTags[c], curves[c].get()))
            return false;
    return true;
}

// An empty dictionary writes no meta tag; entries go in insertion order as wide strings.
bool writeDictionary(cmsHPROFILE profile, const ProfileContent &content)
{
    if (content.dictionary.isEmpty())
        return true;
    std::unique_ptr<void, DictFree> dict(cmsDictAlloc(nullptr));
    if (!dict)
        return false;
    for (const auto &entry : content.dictionary) {
        const std::wstring name = IccText::utf16Units(entry.first);
        const std::wstring value = IccText::utf16Units(entry.second);
        if (!cmsDictAddEntry(dict.get(), name.c_str(), value.c_str(), nullptr, nullptr))
            return false;
    }
    return cmsWriteTag(profile, cmsSigMetaTag, dict.get());
}

// Tag body layout: a 4-byte type signature equal to the tag's own, 4 zero bytes, a 4-byte
// big-endian length, then the UTF-8 text. Ten bytes of text give a 22-byte tag.
bool writeRecordTag(cmsHPROFILE profile, const QByteArray &utf8)
{
    QByteArray data(12, '\0');
    auto *header = reinterpret_cast<uchar *>(data.data());
    qToBigEndian(IccProfileWriter::kCxf3Tag, header);
    qToBigEndian(quint32(utf8.size()), header + 8);
    data.append(utf8);
    return cmsWriteRawTag(profile, cmsTagSignature(IccProfileWriter::kCxf3Tag), data.constData(),
        cmsUInt32Number(data.size()));
}

// Overwrites the date LittleCMS wrote with content.creationTime in UTC, so rebuilds give the same
// bytes. finish must follow every other change because it hashes the result.
void patchHeader(QByteArray &bytes, const ProfileContent &content)
{
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    const QDateTime utc = content.creationTime.toUTC();
    const quint16 date[6]
        = {quint16(utc.date().year()), quint16(utc.date().month()), quint16(utc.date().day()),
            quint16(utc.time().hour()), quint16(utc.time().minute()), quint16(utc.time().second())};
    for (int i = 0; i < 6; ++i)
        qToBigEndian(date[i], data + kHeaderDate + 2 * i);
    IccHeader::finish(bytes, content.creator, content.version);
}

} // namespace

bool IccProfileWriter::write(const ProfileContent &content, QByteArray &bytes, QString *error)
{
    if (content.version != 2 && content.version != 4)
        return fail(error, QStringLiteral("Unsupported profile version %1").arg(content.version));
    std::unique_ptr<void, ProfileCloser> profile(cmsCreateProfilePlaceholder(nullptr));
    if (!profile)
        return fail(error, QStringLiteral("Cannot create a profile"));
    cmsHPROFILE h = profile.get();
    // The header's version number, as LittleCMS takes it: 4.3 for version 4 and 2.4 for version 2.
    cmsSetProfileVersion(h, content.version == 4 ? 4.3 : 2.4);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);

    // The adaptation matrix, row-major, in the nine doubles LittleCMS expects for the chad tag.
    double chad[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            chad[r * 3 + c] = content.adaptation.at(r, c);

    CurvePtr vcgt[3];
    if (!makeCurves(content.videoCardTables, vcgt))
        return fail(error, QStringLiteral("Cannot build the video card curves"));
    cmsToneCurve *vcgtRaw[3] = {vcgt[0].get(), vcgt[1].get(), vcgt[2].get()};

    // The chain stops at the first write that fails. tableBased chooses between pipelines and
    // matrix/shaper, and the mmod and CxF3 tags are skipped when empty.
    const bool written = IccText::writeDescription(h, content.version, content.description)
        && IccText::writeText(h, cmsSigCopyrightTag, content.copyright)
        && writeXyz(h, cmsSigMediaWhitePointTag, ColourMath::d50())
        && writeXyz(h, cmsSigLuminanceTag, content.luminance)
        && cmsWriteTag(h, cmsSigChromaticAdaptationTag, chad)
        && (content.tableBased ? writeTables(h, content) : writeMatrixShaper(h, content))
        && cmsWriteTag(h, cmsSigVcgtTag, vcgtRaw) && writeDictionary(h, content)
        && (content.mmodTag.isEmpty()
            || cmsWriteRawTag(h, cmsTagSignature(kMmodTag), content.mmodTag.constData(),
                cmsUInt32Number(content.mmodTag.size())))
        && (content.cxf3Text.isEmpty() || writeRecordTag(h, content.cxf3Text));
    if (!written)
        return fail(error, QStringLiteral("Cannot write the profile's tags"));

    // One pass into room enough for any profile we write (its tables and the record); the
    // measuring pass first only when that room is short.
    cmsUInt32Number size = cmsUInt32Number(kSerialRoom + 2 * content.cxf3Text.size());
    // Room is 1 MiB plus twice the record length: a 100000-byte record gives 1248576 bytes. When
    // saving into it yields 0, the code measures with a null buffer and saves again.
    bytes.resize(int(size));
    cmsIOHANDLER *io = cmsOpenIOhandlerFromMem(nullptr, bytes.data(), size, "w");
    size = io ? cmsSaveProfileToIOhandler(h, io) : 0;
    if (io)
        cmsCloseIOhandler(io);
    if (size == 0) {
        if (!cmsSaveProfileToMem(h, nullptr, &size) || size < 128)
            return fail(error, QStringLiteral("Cannot serialise the profile"));
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(h, bytes.data(), &size))
            return fail(error, QStringLiteral("Cannot serialise the profile"));
    }
    // Anything shorter cannot hold the 128-byte header that patchHeader writes into.
    if (size < 128)
        return fail(error, QStringLiteral("Cannot serialise the profile"));
    // Trims the buffer to the bytes actually written before the header is patched.
    bytes.resize(int(size));
    patchHeader(bytes, content);
    return true;
}
