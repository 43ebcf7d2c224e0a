#include "ProfileInstallTool.h"

#include "IDisplayList.h"
#include "IProfileStore.h"

#include <QFile>
#include <QFileInfo>

#include <lcms2.h>

ProfileInstallTool::ProfileInstallTool(const IDisplayList &displays, IProfileStore &store)
    : m_displays(displays)
    , m_store(store)
{ }

int ProfileInstallTool::run(const QStringList &arguments) const
{
    if (arguments.size() != 2)
        return ExitFailure;
    int displayIndex = -1;
    if (!parseDisplayIndex(arguments.at(1), displayIndex)
        || displayIndex >= m_displays.displays().size())
        return ExitFailure;

    const QFileInfo profile(arguments.at(0));
    if (arguments.at(0).isEmpty() || !profile.isFile() || !isRgbDisplayProfile(arguments.at(0)))
        return ExitFailure;
    return m_store.setDefaultProfile(displayIndex, profile.absoluteFilePath()) ? ExitSuccess
                                                                               : ExitFailure;
}

bool ProfileInstallTool::parseDisplayIndex(const QString &text, int &index)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return false;
    index = value;
    return true;
}

bool ProfileInstallTool::isRgbDisplayProfile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    cmsHPROFILE profile = cmsOpenProfileFromFile(encoded.constData(), "r");
    if (!profile)
        return false;
    const bool rgbDisplay = cmsGetDeviceClass(profile) == cmsSigDisplayClass
        && cmsGetColorSpace(profile) == cmsSigRgbData;
    cmsCloseProfile(profile);
    return rgbDisplay;
}
