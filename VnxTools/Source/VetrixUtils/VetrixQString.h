#pragma once

#include "VnxTypes.h"

#include <QString>

// A QString that hands its text to the colour library: as a library string, as wide characters
// or as UTF-8. Each conversion handed out stays valid until the next conversion of the same
// kind, an assignment or the object's end; the caller never frees it.
class VetrixQString : public QString
{
public:
    VetrixQString();
    VetrixQString(const QString &text);
    explicit VetrixQString(const wchar_t *text);
    // Takes the text only; the conversions are made afresh when asked for.
    VetrixQString(const VetrixQString &other);
    // A null string gives an empty text.
    explicit VetrixQString(const VnxUniString *string);
    ~VetrixQString();

    void init();
    bool iequal(const QString &other) const;
    // Whether the text ends with `suffix`, ignoring case.
    bool ext(const QString &suffix) const;

    // A new library string of the text that the caller releases.
    VnxUniString *vnxCreate() const;
    // Replaces the cached library string by one of the current text.
    VnxUniString *updateVnxUniString();

    operator VnxUniString *();
    operator const wchar_t *();
    operator const char *();

    VetrixQString &operator=(const VetrixQString &other);
    VetrixQString &operator=(const QString &text);
    VetrixQString &operator=(const VnxUniString *string);
    void assign(const VnxUniString *string);

private:
    void releaseConversions();

    VnxUniString *_uniString;
    char *_utf8;
    wchar_t *_wide;
};
