/*
 * Loads ICC profile bytes under a size cap, opens them with LittleCMS, and reads several tags
 * straight from their bytes: the video card gamma table, the description, the metadata dictionary
 * and embedded CxF text. Each tag reader fetches bytes through rawTag, checks the type signature,
 * then checks every count, offset and length against the tag size before touching data, and
 * reports a status code. Outputs are assigned only after a tag has been read in full.
 */
#include "IccProfileFile.h"

#include "RegularFile.h"
#include "VnxTypes.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <string>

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
    // Signed 16.16 fixed point, for example 0x00018000 is 1.5.
    return qint32(be32(p)) / 65536.0;
}

QByteArray rawTag(cmsHPROFILE profile, cmsTagSignature tag)
{
    if (!cmsIsTag(profile, tag))
        return {};
    // A null buffer asks LittleCMS for the tag's size alone; an empty tag or one over the profile
    // cap is treated as absent.
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    if (size == 0 || size > kMaxProfileBytes)
        return {};
    QByteArray bytes(int(size), Qt::Uninitialized);
    // A short read also gives an empty array, so callers see one result for every failure.
    if (cmsReadRawTag(profile, tag, bytes.data(), size) != size)
        return {};
    return bytes;
}

} // namespace

int read(const QString &path, QByteArray &bytes)
{
    // Cleared first, so a failing read never leaves bytes from before.
    bytes.clear();
    if (path.isEmpty())
        return kVnxErrFile;
    // Never blocks: a pipe or a device under a profile's name is no profile.
    if (RegularFile::read(path, kMaxProfileBytes, bytes, nullptr, RegularFile::Links::Follow))
        return kVnxNoErr;
    // The file is examined again only after a failure, to tell an oversized regular file
    // (kVnxErrLimit) from every other failure.
    const QFileInfo file(path);
    return file.isFile() && file.size() > kMaxProfileBytes ? kVnxErrLimit : kVnxErrFile;
}

int open(const QByteArray &bytes, cmsHPROFILE &profile)
{
    profile = nullptr;
    // Fewer than 128 bytes cannot hold an ICC header, so LittleCMS is not called.
    if (bytes.size() < 128)
        return kVnxErrProfile;
    profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    return profile ? kVnxNoErr : kVnxErrProfile;
}

int open(const QString &path, cmsHPROFILE &profile)
{
    profile = nullptr;
    QByteArray bytes;
    const int result = read(path, bytes);
    return result == kVnxNoErr ? open(bytes, profile) : result;
}

int videoCardTable(cmsHPROFILE profile, QVector<quint16> &table, int &size)
{
    // Reset at once; it ends non-zero only on success (768) or with kVnxErrLutSize.
    size = 0;
    const QByteArray raw = rawTag(profile, cmsSigVcgtTag);
    if (raw.isEmpty())
        return kVnxErrNotFound;
    const auto *b = reinterpret_cast<const uchar *>(raw.constData());
    const int n = raw.size();
    // The tag repeats its type signature in its first four bytes, and byte 8 selects the form: 0
    // is a table, 1 is a formula.
    if (n < 12 || be32(b) != quint32(cmsSigVcgtTag))
        return kVnxErrProfile;
    QVector<quint16> out(768);
    const quint32 kind = be32(b + 8);
    if (kind == 0) {
        if (n < 18)
            return kVnxErrProfile;
        const qint64 channels = be16(b + 12);
        const qint64 entries = be16(b + 14);
        const qint64 entryBytes = be16(b + 16);
        // A table its tag cannot hold is broken, whatever its size; 65535 x 65535 entries
        // would not even fit the size we report.
        if ((entryBytes != 1 && entryBytes != 2) || n < 18 + channels * entries * entryBytes)
            return kVnxErrProfile;
        // Only three channels of 256 entries are converted. Any other shape reports its entry
        // count (3 x 1024 reports 3072) so the caller can say why it failed.
        if (channels != 3 || entries != 256) {
            size = int(channels * entries);
            return kVnxErrLutSize;
        }
        // Channels are stored one after another at 0..255, 256..511 and 512..767; an 8-bit entry
        // is multiplied by 257, so 255 becomes 65535.
        for (int i = 0; i < 768; ++i)
            out[i] = entryBytes == 2 ? be16(b + 18 + 2 * i) : quint16(b[18 + i] * 257);
    } else if (kind == 1) {
        if (n < 12 + 36)
            return kVnxErrProfile;
        // The formula form holds three 12-byte records, each a gamma, a minimum and a maximum in
        // s15Fixed16.
        for (int c = 0; c < 3; ++c) {
            const uchar *p = b + 12 + 12 * c;
            const double gamma = s15Fixed16(p), low = s15Fixed16(p + 4), high = s15Fixed16(p + 8);
            // A gamma of zero or below is rejected, because pow cannot give a usable curve from
            // it.
            if (!(gamma > 0.0))
                return kVnxErrProfile;
            for (int i = 0; i < 256; ++i) {
                // Example: gamma 1, low 0, high 1 at i = 51 gives 0.2, stored as 13107. Results
                // outside 0..1 are clamped, so a maximum above 1 saturates at 65535.
                const double v = low + (high - low) * std::pow(i / 255.0, gamma);
                out[c * 256 + i] = quint16(qBound(0.0, v, 1.0) * 65535.0 + 0.5);
            }
        }
    } else {
        return kVnxErrProfile;
    }
    // Both outputs are set only here, so every failure leaves `table` as it was.
    table = out;
    size = 768;
    return kVnxNoErr;
}

QString wideText(const wchar_t *text)
{
    QString result;
    // A null pointer gives an empty string. With 16-bit wchar_t, surrogate units pass through one
    // at a time; a 32-bit code point such as 0x1F600 is split into 0xD83D 0xDE00, and anything
    // past 0x10FFFF becomes U+FFFD.
    for (const wchar_t *c = text; c && *c; ++c) {
        const char32_t v = char32_t(*c);
        if (v < 0x10000) {
            result.append(QChar(ushort(v)));
        } else if (v <= 0x10FFFF) {
            result.append(QChar(QChar::highSurrogate(v)));
            result.append(QChar(QChar::lowSurrogate(v)));
        } else {
            result.append(QChar(QChar::ReplacementCharacter));
        }
    }
    return result;
}

namespace {

// UTF-16BE units up to the first zero.
QString utf16Text(const uchar *units, quint32 count)
{
    QString text;
    for (quint32 i = 0; i < count; ++i) {
        const ushort unit = be16(units + 2 * i);
        // Reading stops at the first zero unit, so trailing padding is dropped.
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// The Unicode part of a version 2 textDescriptionType, which LittleCMS skips.
QString textDescriptionUnicode(const uchar *b, quint32 n)
{
    if (n < 12 || be32(b) != quint32(cmsSigTextDescriptionType))
        return {};
    const quint32 asciiCount = be32(b + 8);
    // After the ASCII part come a 4-byte language code and a 4-byte unit count. These checks run
    // in an order that keeps n - 12 - asciiCount from going below zero.
    if (asciiCount > n - 12 || n - 12 - asciiCount < 8)
        return {};
    const quint32 left = n - 12 - asciiCount - 8;
    const uchar *unicode = b + 12 + asciiCount;
    const quint32 units = be32(unicode + 4);
    // The count is in 16-bit units; a count that runs past the tag gives an empty string, and the
    // caller then tries the version 4 layout.
    return units <= left / 2 ? utf16Text(unicode + 8, units) : QString();
}

// The English record of a multiLocalizedUnicodeType, else its first. LittleCMS 2.14 turns a
// surrogate pair into one character but keeps the length in units, leaving an unset
// character at the end, so the text is taken from the bytes.
QString multiLocalizedText(const uchar *b, quint32 n)
{
    if (n < 16 || be32(b) != quint32(cmsSigMultiLocalizedUnicodeType))
        return {};
    const quint32 records = be32(b + 8);
    const quint32 recordSize = be32(b + 12);
    // The record bound is written as a division so records times recordSize cannot overflow 32
    // bits.
    if (records == 0 || recordSize < 12 || recordSize > n || records > (n - 16) / recordSize)
        return {};
    quint32 chosen = 0;
    for (quint32 i = 0; i < records; ++i) {
        // Each record opens with a 2-byte language and a 2-byte country; when no record is enUS,
        // record 0 is used.
        if (std::equal(b + 16 + i * recordSize, b + 16 + i * recordSize + 4, "enUS")) {
            chosen = i;
            break;
        }
    }
    const uchar *record = b + 16 + chosen * recordSize;
    const quint32 length = be32(record + 4);
    const quint32 offset = be32(record + 8);
    // Offsets count from the tag's start, and the length is in bytes, halved into units (an odd
    // last byte is dropped).
    if (offset > n || length > n - offset)
        return {};
    return utf16Text(b + offset, length / 2);
}

} // namespace

int description(cmsHPROFILE profile, QString &text)
{
    // Read from the raw bytes before anything parses the tag: once LittleCMS has, the raw
    // bytes are its own re-encoding.
    const QByteArray raw = rawTag(profile, cmsSigProfileDescriptionTag);
    const auto *b = reinterpret_cast<const uchar *>(raw.constData());
    const quint32 n = quint32(raw.size());
    // An absent tag gives an empty raw array, so both parsers see n = 0 and return empty.
    text = textDescriptionUnicode(b, n);
    if (text.isEmpty())
        text = multiLocalizedText(b, n);
    if (!text.isEmpty())
        return kVnxNoErr;

    auto *mlu = static_cast<cmsMLU *>(cmsReadTag(profile, cmsSigProfileDescriptionTag));
    // Other layouts go through LittleCMS: a null buffer returns the number of bytes needed, and
    // zero means no English text.
    const cmsUInt32Number bytes = mlu ? cmsMLUgetWide(mlu, "en", "US", nullptr, 0) : 0;
    if (bytes == 0)
        return kVnxErrNotFound;
    // The buffer is one element longer than the reported byte count and starts zeroed; c_str then
    // stops at the first zero.
    std::wstring wide(bytes / sizeof(wchar_t) + 1, L'\0');
    cmsMLUgetWide(mlu, "en", "US", wide.data(), cmsUInt32Number(wide.size() * sizeof(wchar_t)));
    text = wideText(wide.c_str());
    return kVnxNoErr;
}

int dictionary(cmsHPROFILE profile, QVector<QPair<QString, QString>> &entries)
{
    // dictType: 'dict', reserved, the record count and the record length (16, 24 or 32: name
    // and value, then optionally the display name and display value); each record holds
    // offset and size pairs into the tag, the name and value as UTF-16BE.
    constexpr quint32 kHeader = 16;
    const QByteArray raw = rawTag(profile, cmsSigMetaTag);
    if (raw.isEmpty())
        return cmsIsTag(profile, cmsSigMetaTag) ? kVnxErrProfile : kVnxErrNotFound;
    const auto *b = reinterpret_cast<const uchar *>(raw.constData());
    const quint32 n = quint32(raw.size());
    if (n < kHeader || be32(b) != quint32(cmsSigDictType))
        return kVnxErrProfile;
    const quint32 count = be32(b + 8);
    const quint32 recordLength = be32(b + 12);
    // The division keeps count times recordLength from overflowing. Only each record's first two
    // pairs (name and value) are read, and display fields are skipped.
    if ((recordLength != 16 && recordLength != 24 && recordLength != 32)
        || count > (n - kHeader) / recordLength)
        return kVnxErrProfile;

    QVector<QPair<QString, QString>> read;
    read.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        const uchar *record = b + kHeader + i * recordLength;
        QString texts[2];
        for (int k = 0; k < 2; ++k) {
            const quint32 offset = be32(record + 8 * k);
            const quint32 size = be32(record + 8 * k + 4);
            // Each string must be whole units and lie inside the tag; offset 0 with size 0 is an
            // empty value, while offset 0 with size 4 would overlap the header and is rejected.
            if (size % 2 != 0 || offset > n || size > n - offset || (size > 0 && offset == 0))
                return kVnxErrProfile;
            texts[k] = utf16Text(b + offset, size / 2);
        }
        // A record without a name fails the whole dictionary.
        if (texts[0].isEmpty())
            return kVnxErrProfile;
        read.append({texts[0], texts[1]});
    }
    // Assigned only when every record is valid, so a malformed record leaves `entries` untouched.
    entries = read;
    return kVnxNoErr;
}

int cxfText(cmsHPROFILE profile, QByteArray &text)
{
    const QByteArray raw = rawTag(profile, kCxfTag);
    // The text length sits at byte 8 and the text starts at byte 12; a malformed tag reports
    // kVnxErrNotFound, the same as a missing one.
    if (raw.size() < 12)
        return kVnxErrNotFound;
    const auto *b = reinterpret_cast<const uchar *>(raw.constData());
    const quint32 length = be32(b + 8);
    if (be32(b) != quint32(kCxfTag) || length > quint32(kMaxCxfBytes)
        || length > quint32(raw.size() - 12))
        return kVnxErrNotFound;
    // Bytes after the stated length are ignored.
    text = raw.mid(12, int(length));
    return kVnxNoErr;
}

} // namespace IccProfileFile
