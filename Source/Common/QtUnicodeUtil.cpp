/*
 * Converts QString to and from UTF-8 buffers and colour-library strings. Each creating function
 * hands the result to the caller to free, and the library-string conversion returns empty text for
 * a null string or copy.
 */
#include "QtUnicodeUtil.h"

#include "VnxUniString.h"

#include <cstring>

char *QtUnicodeUtil::createUnicodeString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    char *buffer = new char[size_t(utf8.size()) + 1];
    // The extra byte copies the terminating zero that QByteArray keeps after its data.
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()) + 1);
    return buffer;
}

VnxUniString *QtUnicodeUtil::createUnicodeStringRef(const QString &text)
{
    return VnxUniStringCreate(text.toUtf8().constData());
}

QString QtUnicodeUtil::fromUnicode(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString QtUnicodeUtil::fromUnicodeStringRef(const VnxUniString *string)
{
    if (!string)
        return QStringLiteral("");
    char *copy = VnxUniStringCopyCStringData(string);
    const QString text = copy ? QString::fromUtf8(copy) : QStringLiteral("");
    VnxUniCStringRelease(copy);
    return text;
}
