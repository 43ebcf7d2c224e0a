#pragma once

#include <QString>

#include <lcms2.h>

#include <string>

// Text tags written so that every character of a name reads back, for the profile writers of
// the display engine and of the colour library.
namespace IccText {

// Text for LittleCMS's wide-character calls, one UTF-16 unit per element: the library writes
// each element as one 16-bit unit, so a character beyond the 16-bit plane handed over whole
// would lose its upper bits, while a surrogate pair passes through as it is.
std::wstring utf16Units(const QString &text);

// `text` as the tag's one English record.
bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const QString &text);

// The profile description in the form of the profile's major `version`: for version 2 a
// textDescriptionType whose ASCII part stays 7-bit ('?' for anything else) and whose Unicode
// part carries the whole text; for version 4 a 'mluc' as writeText makes it.
bool writeDescription(cmsHPROFILE profile, int version, const QString &text);

} // namespace IccText
