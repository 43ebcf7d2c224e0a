#pragma once

#include <QString>

// ICC profiles of the kinds the install path tells apart, written by LittleCMS.
namespace TestProfiles {
bool writeRgbDisplayProfile(const QString &path);
bool writeCmykPrinterProfile(const QString &path);
bool writeRgbInputProfile(const QString &path);
bool writeText(const QString &path, const QByteArray &text);
} // namespace TestProfiles
