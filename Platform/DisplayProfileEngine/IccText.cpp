#include "IccText.h"

#include <QByteArray>
#include <QVector>
#include <QtEndian>

#include <memory>

namespace {

struct MluFree
{
    void operator()(cmsMLU *m) const { cmsMLUfree(m); }
};

// Written by hand: LittleCMS fills a version 2 description's ASCII part by cutting each wide
// character to one byte, so "Büro" comes out as invalid 8-bit text, and ignores the Unicode
// part when reading.
bool writeTextDescription(cmsHPROFILE profile, const QString &text)
{
    QByteArray ascii;
    for (const uint codePoint : text.toUcs4())
        ascii.append(codePoint < 0x80 ? char(codePoint) : '?');
    ascii.append('\0');

    QByteArray data;
    auto append32 = [&data](quint32 value) {
        uchar word[4];
        qToBigEndian(value, word);
        data.append(reinterpret_cast<const char *>(word), 4);
    };
    append32(quint32(cmsSigTextDescriptionType));
    append32(0); // reserved
    append32(quint32(ascii.size()));
    data.append(ascii);
    append32(0); // Unicode language code
    append32(quint32(text.size() + 1)); // UTF-16 code units with the terminating zero
    for (const QChar unit : text) {
        data.append(char(unit.unicode() >> 8));
        data.append(char(unit.unicode() & 0xFF));
    }
    data.append(2, '\0');
    // No ScriptCode part: its code, its count and its fixed 67 bytes, all zero.
    data.append(2 + 1 + 67, '\0');
    return cmsWriteRawTag(
        profile, cmsSigProfileDescriptionTag, data.constData(), cmsUInt32Number(data.size()));
}

} // namespace

namespace IccText {

std::wstring utf16Units(const QString &text)
{
    std::wstring units;
    units.reserve(size_t(text.size()));
    for (const QChar unit : text)
        units.push_back(wchar_t(unit.unicode()));
    return units;
}

bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const QString &text)
{
    std::unique_ptr<cmsMLU, MluFree> mlu(cmsMLUalloc(nullptr, 1));
    const std::wstring wide = utf16Units(text);
    return mlu && cmsMLUsetWide(mlu.get(), "en", "US", wide.c_str())
        && cmsWriteTag(profile, tag, mlu.get());
}

bool writeDescription(cmsHPROFILE profile, int version, const QString &text)
{
    return version < 4 ? writeTextDescription(profile, text)
                       : writeText(profile, cmsSigProfileDescriptionTag, text);
}

} // namespace IccText
