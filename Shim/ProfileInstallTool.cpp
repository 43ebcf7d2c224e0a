/*
 * Does the work of the install tool. run reads the two arguments through the static checks,
 * compares the display index with the display list's size, and hands the absolute profile path and
 * index to the profile store. The checks read the file through RegularFile and parse it with
 * Little CMS, so they need neither the list nor the store.
 */
#include "ProfileInstallTool.h"

#include "IDisplayList.h"
#include "IProfileStore.h"
#include "RegularFile.h"

#include <QFileInfo>

#include <lcms2.h>

ProfileInstallTool::ProfileInstallTool(const IDisplayList &displays, IProfileStore &store)
    : m_displays(displays)
    , m_store(store)
{ }

int ProfileInstallTool::run(const QStringList &arguments) const
{
    QString profilePath;
    int displayIndex = -1;
    // parseDisplayIndex accepts digits only, so the index is never negative here and only the
    // upper bound needs checking. For example, "2" fails with two displays.
    if (!readArguments(arguments, profilePath, displayIndex)
        || displayIndex >= m_displays.displays().size())
        return ExitFailure;
    return m_store.setDefaultProfile(displayIndex, profilePath) ? ExitSuccess : ExitFailure;
}

bool ProfileInstallTool::readArguments(
    const QStringList &arguments, QString &profilePath, int &displayIndex)
{
    if (arguments.size() != 2 || arguments.at(0).isEmpty())
        return false;
    int index = -1;
    // The index is parsed before the file is read, so a bad index fails without opening the
    // profile.
    if (!parseDisplayIndex(arguments.at(1), index) || !isRgbDisplayProfile(arguments.at(0)))
        return false;
    // The path is resolved against the current directory, so the store gets a path that does not
    // depend on where the tool was started.
    profilePath = QFileInfo(arguments.at(0)).absoluteFilePath();
    displayIndex = index;
    return true;
}

bool ProfileInstallTool::parseDisplayIndex(const QString &text, int &index)
{
    if (text.isEmpty())
        return false;
    // This refuses a sign such as "-1" or "+1", which toInt would otherwise accept. Leading zeros
    // pass, so "007" reads as 7.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt reports overflow through ok, so "99999999999" is refused.
    if (!ok)
        return false;
    index = value;
    return true;
}

bool ProfileInstallTool::isRgbDisplayProfile(const QString &path)
{
    QByteArray bytes;
    return RegularFile::read(path, kMaxProfileBytes, bytes, nullptr, RegularFile::Links::Follow)
        && isRgbDisplayProfile(bytes);
}

bool ProfileInstallTool::isRgbDisplayProfile(const QByteArray &bytes)
{
    // The size cap also keeps the cast to cmsUInt32Number within range.
    if (bytes.isEmpty() || bytes.size() > kMaxProfileBytes)
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return false;
    const bool rgbDisplay = cmsGetDeviceClass(profile) == cmsSigDisplayClass
        && cmsGetColorSpace(profile) == cmsSigRgbData;
    // The profile is closed on every path once it has been opened.
    cmsCloseProfile(profile);
    return rgbDisplay;
}
