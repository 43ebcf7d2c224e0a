#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <lcms2.h>

#include <string>

namespace PrinterFixtures {

// An ICC profile file with the header's class, colour space and creator and the description the
// printer-profile menu reads; the tags behind them do not matter to the menu.
inline bool writeProfile(const QString &path, const QString &description,
    const QByteArray &deviceClass, const QByteArray &colourSpace,
    const QByteArray &creator = QByteArrayLiteral("VNTD"))
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return false;
    cmsMLU *text = cmsMLUalloc(nullptr, 1);
    const std::wstring wide = description.toStdWString();
    cmsMLUsetWide(text, "en", "US", wide.c_str());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    const bool saved = cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    if (!saved)
        return false;
    bytes.replace(12, 4, deviceClass);
    bytes.replace(16, 4, colourSpace);
    bytes.replace(80, 4, creator);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace PrinterFixtures
