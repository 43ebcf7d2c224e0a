#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <lcms2.h>

// Reading ICC files and the tags LittleCMS leaves to us.
namespace IccProfileFile {

constexpr qint64 kMaxProfileBytes = 64 * 1024 * 1024;
constexpr int kMaxCxfBytes = 16 * 1024 * 1024;

// Reads a file of at most kMaxProfileBytes; kVnxNoErr, kVnxErrFile or kVnxErrLimit.
int read(const QString &path, QByteArray &bytes);

// Opens a profile from its bytes; kVnxNoErr or kVnxErrProfile, and the handle in `profile`.
int open(const QByteArray &bytes, cmsHPROFILE &profile);

// Opens a profile from a file; a status code (kVnxNoErr, kVnxErrFile, kVnxErrLimit,
// kVnxErrProfile) and the handle in `profile`.
int open(const QString &path, cmsHPROFILE &profile);

// The 'vcgt' as 768 values; kVnxErrNotFound, kVnxErrProfile or kVnxErrLutSize (with the
// table's size in `size`).
int videoCardTable(cmsHPROFILE profile, QVector<quint16> &table, int &size);

// Text from LittleCMS's wide-character calls. Depending on its version the library hands
// out UTF-16 units (surrogate pairs as two elements) or whole characters; both read right.
QString wideText(const wchar_t *text);

// The 'desc' text: a version 2 tag's Unicode part, or the English (else the first) text of
// a version 4 tag; kVnxErrNotFound when there is none.
int description(cmsHPROFILE profile, QString &text);

// The 'meta' dictionary's names and values in file order, read from the tag's bytes with every
// count and offset checked against the tag's size (LittleCMS's own reader trusts them);
// kVnxErrNotFound when absent, kVnxErrProfile when malformed.
int dictionary(cmsHPROFILE profile, QVector<QPair<QString, QString>> &entries);

// The embedded CxF3 text; kVnxErrNotFound when absent or malformed.
int cxfText(cmsHPROFILE profile, QByteArray &text);

} // namespace IccProfileFile
