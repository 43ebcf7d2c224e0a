/*
 * Builds the paths of the shipped reference profiles under a share folder beside the executable.
 * Every path is empty unless an application object exists and its folder path is absolute.
 */
#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString kProfileFolder = QStringLiteral("//Profiles//");
}

QString SystemPaths::getLabProfilePath()
{
    return profilePath(QStringLiteral("Lab-Profile.icm"));
}

QString SystemPaths::getRgbProfilePath()
{
    return profilePath(QStringLiteral("sRGB-Profile.icc"));
}

QString SystemPaths::getCMYKProfilePath()
{
    return profilePath(QStringLiteral("CMYK-Profile.icc"));
}

QString SystemPaths::resourceFolder()
{
    if (!QCoreApplication::instance())
        return QString();
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (programFolder.isEmpty() || QDir::isRelativePath(programFolder))
        return QString();
    return programFolder + QStringLiteral("/share");
}

QString SystemPaths::profilePath(const QString &fileName)
{
    const QString folder = resourceFolder();
    // cleanPath collapses the folder constant's doubled separators, so
    // <dir>/share//Profiles//Lab-Profile.icm becomes <dir>/share/Profiles/Lab-Profile.icm.
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + kProfileFolder + fileName);
}
