/*
 * A QString subclass that caches conversions of its text for the colour library: a library string,
 * a wide copy and a UTF-8 copy. Each conversion operator frees the previous buffer of its kind and
 * makes a new one. Assignment frees all three buffers, and the destructor does the same through
 * releaseConversions(). Every constructor calls init() first, because the three pointers have no
 * initializers.
 */
#include "VetrixQString.h"

#include "VnxUniString.h"

#include <cstring>
#include <string>

VetrixQString::VetrixQString()
{
    init();
}

VetrixQString::VetrixQString(const QString &text)
    : QString(text)
{
    init();
}

VetrixQString::VetrixQString(const wchar_t *text)
    : QString(text ? QString::fromWCharArray(text) : QString())
{
    init();
}

// Only the text is copied. Each object owns and frees just its own buffers, so two objects never
// free the same one.
VetrixQString::VetrixQString(const VetrixQString &other)
    : QString(other)
{
    init();
}

VetrixQString::VetrixQString(const VnxUniString *string)
{
    // init() must come before assign(), because assign() frees whatever the pointers hold.
    init();
    assign(string);
}

VetrixQString::~VetrixQString()
{
    releaseConversions();
}

void VetrixQString::init()
{
    _uniString = nullptr;
    _utf8 = nullptr;
    _wide = nullptr;
}

bool VetrixQString::iequal(const QString &other) const
{
    return compare(other, Qt::CaseInsensitive) == 0;
}

bool VetrixQString::ext(const QString &suffix) const
{
    return endsWith(suffix, Qt::CaseInsensitive);
}

VnxUniString *VetrixQString::vnxCreate() const
{
    return VnxUniStringCreateFromWide(toStdWString().c_str());
}

VnxUniString *VetrixQString::updateVnxUniString()
{
    // Any pointer handed out earlier by this function or operator VnxUniString* is invalid after
    // this call.
    VnxUniStringRelease(_uniString);
    _uniString = vnxCreate();
    return _uniString;
}

VetrixQString::operator VnxUniString *()
{
    return updateVnxUniString();
}

VetrixQString::operator const wchar_t *()
{
    delete[] _wide;
    const std::wstring wide = toStdWString();
    // One more element than the text holds, so the terminating zero that c_str() ends with is
    // copied too.
    _wide = new wchar_t[wide.size() + 1];
    std::wmemcpy(_wide, wide.c_str(), wide.size() + 1);
    return _wide;
}

VetrixQString::operator const char *()
{
    delete[] _utf8;
    const QByteArray utf8 = toUtf8();
    // UTF-8 text with an embedded zero character is cut short there for a C reader.
    _utf8 = new char[size_t(utf8.size()) + 1];
    std::memcpy(_utf8, utf8.constData(), size_t(utf8.size()) + 1);
    return _utf8;
}

VetrixQString &VetrixQString::operator=(const VetrixQString &other)
{
    // Delegates to the QString assignment, so both kinds of assignment rebuild the library string.
    return *this = static_cast<const QString &>(other);
}

VetrixQString &VetrixQString::operator=(const QString &text)
{
    if (this == &text)
        return *this;
    // The old buffers are freed before the text changes. Afterwards the library string is made
    // again at once, while the wide and UTF-8 copies wait until asked for.
    releaseConversions();
    QString::operator=(text);
    updateVnxUniString();
    return *this;
}

VetrixQString &VetrixQString::operator=(const VnxUniString *string)
{
    assign(string);
    return *this;
}

void VetrixQString::assign(const VnxUniString *string)
{
    releaseConversions();
    const wchar_t *wide = VnxUniStringToWide(string);
    // A null library string or a null wide result leaves the text empty.
    QString::operator=(wide ? QString::fromWCharArray(wide) : QString());
}

void VetrixQString::releaseConversions()
{
    VnxUniStringRelease(_uniString);
    delete[] _utf8;
    delete[] _wide;
    // Setting the pointers to null means a later release or the destructor does not free them a
    // second time.
    init();
}
