/*
 * Wraps a double-precision LittleCMS transform through a chain of profiles. Encoding links each
 * library colour space to a LittleCMS double format, a channel count, a scale and a clip limit.
 * Creation picks encodings for the first profile's space and the last profile's output space, then
 * builds the transform. VnxTransformDoTransform converts one colour: it divides by the input
 * scale, runs one pixel through the transform, multiplies by the output scale and clips device
 * values. _VnxTransform owns the LittleCMS handle and deletes it in its destructor.
 */
#include "VnxTransform.h"

#include "StatusOut.h"
#include "VnxColorObject.h"
#include "VnxProfileObject.h"

#include <QVector>

#include <algorithm>
#include <new>

namespace {

struct Encoding
{
    cmsUInt32Number format = 0;
    int channels = 0;
    double scale = 1.0; // library value = LittleCMS value x scale
    double max = 0.0; // clip limit of device values; 0 for none
};

bool encoding(VnxColorSpace space, Encoding &e)
{
    switch (space) {
    case kVnxColorSpaceLab:
        // Lab and XYZ have max 0 because they are not device values and are never clipped.
        e = {TYPE_Lab_DBL, 3, 1.0, 0.0};
        return true;
    case kVnxColorSpaceXYZ:
        e = {TYPE_XYZ_DBL, 3, 100.0, 0.0};
        return true;
    case kVnxColorSpaceRGB:
        e = {TYPE_RGB_DBL, 3, 255.0, 255.0};
        return true;
    case kVnxColorSpaceCMYK:
        e = {TYPE_CMYK_DBL, 4, 1.0, 100.0};
        return true;
    case kVnxColorSpaceGray:
        e = {TYPE_GRAY_DBL, 1, 255.0, 255.0};
        return true;
    default:
        return false;
    }
}

} // namespace

struct _VnxTransform
{
    cmsHTRANSFORM handle = nullptr;
    // Stays -1 until VnxTransformCreate fills it from the ends of the chain.
    VnxColorSpace input = -1;
    VnxColorSpace output = -1;
    Encoding in, out;

    ~_VnxTransform()
    {
        if (handle)
            cmsDeleteTransform(handle);
    }
};

VnxTransform *VnxTransformCreate(
    VnxProfile *const *profiles, int count, const int *intents, int *status)
{
    if (!profiles || count < 2 || count > 255 || !intents) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    QVector<cmsHPROFILE> handles;
    QVector<cmsUInt32Number> perProfile;
    QVector<cmsBool> bpc;
    QVector<cmsFloat64Number> adaptation;
    for (int i = 0; i < count; ++i) {
        // `intents` has count - 1 entries, but LittleCMS takes one intent per profile. Profile 0
        // reuses the first link's intent, and each later profile takes the intent of the link
        // before it. For example, count 3 with intents {1, 0} gives per-profile intents {1, 1, 0}.
        const int intent = intents[i == 0 ? 0 : i - 1];
        if (!profiles[i] || intent < 0 || intent > 3) {
            setStatus(status, kVnxErrParam);
            return nullptr;
        }
        handles.append(profiles[i]->handle);
        perProfile.append(cmsUInt32Number(intent));
        // No black point compensation and full adaptation state for every profile.
        bpc.append(FALSE);
        adaptation.append(1.0);
    }
    const cmsHPROFILE last = handles.last();
    // A device link's output side is recorded in its PCS field, so the output space is read from
    // there.
    const bool lastIsLink = cmsGetDeviceClass(last) == cmsSigLinkClass;
    const VnxColorSpace input
        = VnxProfileObject::colorSpace(cmsUInt32Number(cmsGetColorSpace(handles.first())));
    const VnxColorSpace output = VnxProfileObject::colorSpace(
        cmsUInt32Number(lastIsLink ? cmsGetPCS(last) : cmsGetColorSpace(last)));
    auto *transform = new (std::nothrow) _VnxTransform;
    if (!transform) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    transform->input = input;
    transform->output = output;
    if (!encoding(input, transform->in) || !encoding(output, transform->out)) {
        delete transform;
        setStatus(status, kVnxErrColorSpace);
        return nullptr;
    }
    // The input and output formats come from the encodings chosen above; a null handle means
    // LittleCMS could not link the chain.
    transform->handle = cmsCreateExtendedTransform(nullptr, cmsUInt32Number(count), handles.data(),
        bpc.data(), perProfile.data(), adaptation.data(), nullptr, 0, transform->in.format,
        transform->out.format, cmsFLAGS_NOCACHE);
    if (!transform->handle) {
        delete transform;
        setStatus(status, kVnxErrProfile);
        return nullptr;
    }
    setStatus(status, kVnxNoErr);
    return transform;
}

void VnxTransformRelease(VnxTransform *transform)
{
    delete transform;
}

VnxColor *VnxTransformDoTransform(const VnxTransform *transform, const VnxColor *color, int *status)
{
    if (!transform || !color) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    if (color->space != transform->input || int(color->coords.size()) != transform->in.channels) {
        setStatus(status, kVnxErrColorSpace);
        return nullptr;
    }
    // Four slots hold the widest encoding, CMYK.
    double in[4] = {0, 0, 0, 0}, out[4] = {0, 0, 0, 0};
    for (int i = 0; i < transform->in.channels; ++i)
        in[i] = color->coords[size_t(i)] / transform->in.scale;
    cmsDoTransform(transform->handle, in, out, 1);
    for (int i = 0; i < transform->out.channels; ++i) {
        out[i] *= transform->out.scale;
        // For example, an RGB output of 1.02 becomes 260.1, which is clipped to 255; Lab and XYZ
        // skip this step.
        if (transform->out.max > 0.0)
            out[i] = std::clamp(out[i], 0.0, transform->out.max);
    }
    VnxColor *result = VnxColorObject::make(out, transform->out.channels, transform->output);
    setStatus(status, result ? kVnxNoErr : kVnxErrConversion);
    return result;
}
