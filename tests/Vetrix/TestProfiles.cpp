/*
 * Builds small ICC display profiles and a sample calibration table for the tests.
 * writeDisplayProfile makes a profile with a D65 white, sRGB primaries and gamma 2.2 through
 * LittleCMS, and adds the optional tags that Contents selects. It then serialises the profile to
 * memory, patches the header's creator bytes and writes the file. sampleTable returns a 768-value
 * table in the layout the vcgt branch reads.
 */
#include "TestProfiles.h"

#include <QFile>
#include <QtEndian>

#include <lcms2.h>

#include <cmath>
#include <string>

namespace TestProfiles {

QVector<quint16> sampleTable()
{
    QVector<quint16> t(768);
    for (int i = 0; i < 256; ++i) {
        // i * 257 spans 0..65535 exactly (255 * 257 = 65535); red, green and blue sit at offsets
        // 0, 256 and 512.
        t[i] = quint16(i * 257);
        t[256 + i] = quint16(std::lround(65535.0 * std::pow(i / 255.0, 0.8)));
        t[512 + i] = quint16(65535 - i * 257);
    }
    return t;
}

bool writeDisplayProfile(const QString &path, const Contents &contents)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve *gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve *curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // LittleCMS keeps its own copies of the curves it writes into the profile, so the shared curve
    // can be freed once the profile is built.
    cmsFreeToneCurve(gamma);
    if (!profile)
        return false;
    cmsSetProfileVersion(profile, contents.version);
    // Each step is chained with &&, so after the first failure the remaining writes are skipped
    // and no file is written.
    bool ok = true;
    if (contents.luminance > 0) {
        const cmsCIEXYZ lumi = {0.0, contents.luminance, 0.0};
        ok = ok && cmsWriteTag(profile, cmsSigLuminanceTag, &lumi);
    }
    if (!contents.meta.isEmpty()) {
        cmsHANDLE dict = cmsDictAlloc(nullptr);
        for (const auto &entry : contents.meta)
            ok = ok
                && cmsDictAddEntry(dict, entry.first.toStdWString().c_str(),
                    entry.second.toStdWString().c_str(), nullptr, nullptr);
        ok = ok && cmsWriteTag(profile, cmsSigMetaTag, dict);
        cmsDictFree(dict);
    }
    // When both are set, rawVcgt is used and vcgt is ignored.
    if (!contents.rawVcgt.isEmpty()) {
        ok = ok
            && cmsWriteRawTag(profile, cmsSigVcgtTag, contents.rawVcgt.constData(),
                cmsUInt32Number(contents.rawVcgt.size()));
    } else if (!contents.vcgt.isEmpty()) {
        cmsToneCurve *c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = cmsBuildTabulatedToneCurve16(nullptr, 256, contents.vcgt.constData() + 256 * i);
        ok = ok && cmsWriteTag(profile, cmsSigVcgtTag, c);
        for (cmsToneCurve *curve : c)
            cmsFreeToneCurve(curve);
    }
    // The profile comes with a 'desc' of its own; LittleCMS frees a replaced tag as its old
    // type, so the old one goes first.
    if (!contents.rawDesc.isEmpty())
        ok = ok && cmsWriteTag(profile, cmsSigProfileDescriptionTag, nullptr)
            && cmsWriteRawTag(profile, cmsSigProfileDescriptionTag, contents.rawDesc.constData(),
                cmsUInt32Number(contents.rawDesc.size()));
    if (!contents.cxf.isEmpty()) {
        // The raw tag's layout is an 8-byte type field with 4 zero bytes in it, a big-endian
        // record length at offset 8, and the record from offset 12 on.
        QByteArray tag("VCxF\0\0\0\0", 8);
        tag.append(4, '\0');
        qToBigEndian<quint32>(quint32(contents.cxf.size()), tag.data() + 8);
        tag.append(contents.cxf);
        ok = ok
            && cmsWriteRawTag(
                profile, cmsTagSignature(0x56437846), tag.constData(), cmsUInt32Number(tag.size()));
    }
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size; the second call fills a buffer of
    // that size.
    ok = ok && cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    ok = ok && cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    if (!ok)
        return false;
    // LittleCMS has no setter for the header's creator (bytes 80-83).
    bytes.replace(80, 4, contents.creator.leftJustified(4, '\0', true));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace TestProfiles
