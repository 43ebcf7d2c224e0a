#pragma once

#include <QString>

// ICC profiles of the kinds the install path tells apart, written by LittleCMS.
namespace TestProfiles {
// `description` tells one display profile's bytes from another's.
bool writeRgbDisplayProfile(const QString &path, const char *description = nullptr);
bool writeCmykPrinterProfile(const QString &path);
bool writeRgbInputProfile(const QString &path);
bool writeLabProfile(const QString &path);
bool writeText(const QString &path, const QByteArray &text);
} // namespace TestProfiles
