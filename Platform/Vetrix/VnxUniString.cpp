/*
 * Wraps a QString in a _VnxUniString and converts it to and from UTF-8 and wide text. Strings
 * compare by code point. String arrays are allocated with calloc, filled with strings made by
 * `make`, and freed by VnxUniStringArrayRelease, which deletes each element and then frees the
 * array.
 */
#include "VnxUniString.h"

#include "VnxUniStringObject.h"

#include <QStringList>
#include <QVector>

#include <cstdlib>
#include <cstring>
#include <new>

namespace VnxUniStringObject {

_VnxUniString *make(const QString &text)
{
    auto *string = new (std::nothrow) _VnxUniString;
    if (string)
        string->text = text;
    return string;
}

QString text(const _VnxUniString *string)
{
    return string ? string->text : QString();
}

_VnxUniString **makeArray(const QStringList &texts)
{
    // An empty list gives null, not an empty array.
    if (texts.isEmpty())
        return nullptr;
    auto **array = static_cast<_VnxUniString **>(std::calloc(size_t(texts.size()), sizeof(void *)));
    if (!array)
        return nullptr;
    for (int i = 0; i < texts.size(); ++i) {
        array[i] = make(texts.at(i));
        // On a failed allocation, the `i` strings already made are released together with the
        // array.
        if (!array[i]) {
            VnxUniStringArrayRelease(array, i);
            return nullptr;
        }
    }
    return array;
}

} // namespace VnxUniStringObject

VnxUniString *VnxUniStringCreate(const char *utf8)
{
    return utf8 ? VnxUniStringObject::make(QString::fromUtf8(utf8)) : nullptr;
}

VnxUniString *VnxUniStringCreateFromWide(const wchar_t *text)
{
    return text ? VnxUniStringObject::make(QString::fromWCharArray(text)) : nullptr;
}

void VnxUniStringRelease(VnxUniString *string)
{
    delete string;
}

char *VnxUniStringCopyCStringData(const VnxUniString *string)
{
    if (!string)
        return nullptr;
    const QByteArray utf8 = string->text.toUtf8();
    // The +1 leaves room for the terminator that QByteArray keeps after its data, and memcpy
    // copies it along.
    auto *copy = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    if (copy)
        std::memcpy(copy, utf8.constData(), size_t(utf8.size()) + 1);
    return copy;
}

void VnxUniCStringRelease(char *text)
{
    std::free(text);
}

const wchar_t *VnxUniStringToWide(const VnxUniString *string)
{
    if (!string)
        return nullptr;
    // The wide buffer is stored in the string object itself, which is how a const string can hand
    // out a pointer into it.
    string->wide = string->text.toStdWString();
    return string->wide.c_str();
}

int VnxUniStringCompare(const VnxUniString *a, const VnxUniString *b)
{
    // For example, a null `a` with a non-null `b` gives 0 - 1 = -1, and two nulls give 0.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    // Comparing UCS-4 values rather than UTF-16 units makes characters stored as surrogate pairs
    // sort by their code points.
    const QVector<uint> ua = a->text.toUcs4();
    const QVector<uint> ub = b->text.toUcs4();
    const int n = qMin(ua.size(), ub.size());
    for (int i = 0; i < n; ++i)
        if (ua[i] != ub[i])
            return ua[i] < ub[i] ? -1 : 1;
    // When one text is a prefix of the other, the shorter one sorts first.
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

void VnxUniStringArrayRelease(VnxUniString **strings, int count)
{
    if (!strings)
        return;
    // `count` must not exceed the number of entries the array holds.
    for (int i = 0; i < count; ++i)
        VnxUniStringRelease(strings[i]);
    std::free(strings);
}
