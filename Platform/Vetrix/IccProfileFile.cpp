#include "IccProfileFile.h"

#include "VnxTypes.h"

#include <QFile>

#include <cmath>

namespace IccProfileFile {
namespace {

constexpr cmsTagSignature kCxfTag = cmsTagSignature(0x56437846); // 'VCxF'

quint32 be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

quint16 be16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

double s15Fixed16(const uchar *p)
{
    return qint32(be32(p)) / 65536.0;
}

QByteArray rawTag(cmsHPROFILE profile, cmsTagSignature tag)
{
    if (!cmsIsTag(profile, tag))
        return {};
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    if (size == 0 || size > kMaxProfileBytes)
        return {};
    QByteArray bytes(int(size), Qt::Uninitialized);
    if (cmsReadRawTag(profile, tag, bytes.data(), size) != size)
        return {};
    return bytes;
}

} // namespace

int open(const QString &path, cmsHPROFILE &profile)
{
    profile = nullptr;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return kVnxErrFile;
    if (file.size() > kMaxProfileBytes)
        return kVnxErrLimit;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 128)
        return kVnxErrProfile;
    profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    return profile ? kVnxNoErr : kVnxErrProfile;
}

int videoCardTable(cmsHPROFILE profile, QVector<quint16> &table, int &size)
{
    size = 0;
    const QByteArray raw = rawTag(profile, cmsSigVcgtTag);
    if (raw.isEmpty())
        return kVnxErrNotFound;
    const auto *b = reinterpret_cast<const uchar *>(raw.constData());
    const int n = raw.size();
    if (n < 12 || be32(b) != quint32(cmsSigVcgtTag))
        return kVnxErrProfile;
    QVector<quint16> out(768);
    const quint32 kind = be32(b + 8);
    if (kind == 0) {
        if (n < 18)
            return kVnxErrProfile;
        const int channels = be16(b + 12);
        const int entries = be16(b + 14);
        const int entryBytes = be16(b + 16);
        if (channels != 3 || entries != 256) {
            size = channels * entries;
            return kVnxErrLutSize;
        }
        if ((entryBytes != 1 && entryBytes != 2) || n < 18 + 768 * entryBytes)
            return kVnxErrProfile;
        for (int i = 0; i < 768; ++i)
            out[i] = entryBytes == 2 ? be16(b + 18 + 2 * i) : quint16(b[18 + i] * 257);
    } else if (kind == 1) {
        if (n < 12 + 36)
            return kVnxErrProfile;
        for (int c = 0; c < 3; ++c) {
            const uchar *p = b + 12 + 12 * c;
            const double gamma = s15Fixed16(p), low = s15Fixed16(p + 4), high = s15Fixed16(p + 8);
            if (!(gamma > 0.0))
                return kVnxErrProfile;
            for (int i = 0; i < 256; ++i) {
                const double v = low + (high - low) * std::pow(i / 255.0, gamma);
                out[c * 256 + i] = quint16(qBound(0.0, v, 1.0) * 65535.0 + 0.5);
            }
        }
    } else {
        return kVnxErrProfile;
    }
    table = out;
    size = 768;
    return kVnxNoErr;
}

int cxfText(cmsHPROFILE profile, QByteArray &text)
{
    const QByteArray raw = rawTag(profile, kCxfTag);
    if (raw.size() < 12)
        return kVnxErrNotFound;
    const auto *b = reinterpret_cast<const uchar *>(raw.constData());
    const quint32 length = be32(b + 8);
    if (be32(b) != quint32(kCxfTag) || length > quint32(kMaxCxfBytes)
        || length > quint32(raw.size() - 12))
        return kVnxErrNotFound;
    text = raw.mid(12, int(length));
    return kVnxNoErr;
}

} // namespace IccProfileFile
