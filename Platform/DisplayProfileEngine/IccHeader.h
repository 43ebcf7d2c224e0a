#pragma once

#include <QByteArray>

// Header fields LittleCMS gives no setter for, filled in the saved bytes of a profile by the
// profile writers of the display engine and of the colour library.
namespace IccHeader {

// Puts `creator` (its first four bytes, padded with spaces) into the creator field and gives
// a version 4 profile its MD5 profile ID over the finished header; a version 2 profile has no
// ID, so the field stays zero. Call it last: any later change to the bytes spoils the ID.
// `bytes` must hold at least the 128-byte header.
void finish(QByteArray &bytes, const QByteArray &creator, int version);

} // namespace IccHeader
