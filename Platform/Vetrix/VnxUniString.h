#pragma once

#include "VnxTypes.h"

#include <cwchar>

// The library's Unicode strings. Text enters as UTF-8 or as wide characters (full code points,
// as wchar_t holds on this platform); invalid UTF-8 sequences become U+FFFD.

// A new string, or null for a null text.
VnxUniString *VnxUniStringCreate(const char *utf8);
VnxUniString *VnxUniStringCreateFromWide(const wchar_t *text);
void VnxUniStringRelease(VnxUniString *string);

// A zero-terminated UTF-8 copy of the text that the caller owns and frees with
// VnxUniCStringRelease; null for a null string.
char *VnxUniStringCopyCStringData(const VnxUniString *string);
void VnxUniCStringRelease(char *text);

// The text as zero-terminated wide characters; the string owns the buffer, which stays valid
// until the string is released. Null for a null string.
const wchar_t *VnxUniStringToWide(const VnxUniString *string);

// Compares by code points: 0 when equal, negative when `a` sorts first, positive otherwise.
// A null string sorts before every string and equals another null string.
int VnxUniStringCompare(const VnxUniString *a, const VnxUniString *b);

// Releases `count` strings of an array handed out by the library, and the array.
void VnxUniStringArrayRelease(VnxUniString **strings, int count);
