#pragma once

#include "VnxNameValueMap.h"
#include "VnxUniString.h"

#include <QList>
#include <QPair>
#include <QString>

// A library string for the length of a scope.
struct Str
{
    explicit Str(const char *text)
        : s(VnxUniStringCreate(text))
    { }
    explicit Str(const QString &text)
        : s(VnxUniStringCreate(text.toUtf8().constData()))
    { }
    ~Str() { VnxUniStringRelease(s); }
    Str(const Str &) = delete;
    Str &operator=(const Str &) = delete;
    VnxUniString *s;
};

// The text of a library string, read through its UTF-8 copy; null gives a null QString.
inline QString textOf(const VnxUniString *string)
{
    char *utf8 = VnxUniStringCopyCStringData(string);
    const QString text = utf8 ? QString::fromUtf8(utf8) : QString();
    VnxUniCStringRelease(utf8);
    return text;
}

// A map's entries in its own order, read through its names and values.
inline QList<QPair<QString, QString>> mapEntries(const VnxNameValueMap *map)
{
    QList<QPair<QString, QString>> out;
    int count = 0, status = -1;
    VnxUniString **names = VnxNameValueMapGetNames(map, &count, &status);
    for (int i = 0; i < count; ++i) {
        VnxUniString *value = VnxNameValueMapGetValue(map, names[i], &status);
        out.append({textOf(names[i]), textOf(value)});
        VnxUniStringRelease(value);
    }
    VnxUniStringArrayRelease(names, count);
    return out;
}
