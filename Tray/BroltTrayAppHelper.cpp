#include "BroltTrayAppHelper.h"

#include "BroltTrayLogger.h"
#include "IProcesses.h"
#include "IProfileStore.h"
#include "Logger.h"
#include "ProfileFileUtility.h"
#include "QtUnicodeUtil.h"
#include "SystemServices.h"
#include "VnxDisplayProfile.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace {
// A library string as text, released afterwards.
QString takeText(VnxUniString *string)
{
    const QString text = QtUnicodeUtil::fromUnicodeStringRef(string);
    VnxUniStringRelease(string);
    return text;
}
} // namespace

BroltTrayAppHelper::BroltTrayAppHelper(BroltTrayLogger *logger)
    : _logger(logger)
    , _profileNames(STORED_PROFILE_NAMES)
{ }

BroltTrayAppHelper::~BroltTrayAppHelper() = default;

void BroltTrayAppHelper::logError(const QString &source, const QString &message) const
{
    if (_logger)
        _logger->error(source, message);
}

void BroltTrayAppHelper::setProfileFilename(int displayIndex, const QString &fileName)
{
    if (displayIndex >= 0 && displayIndex < _profileNames.size())
        _profileNames[displayIndex] = fileName;
}

QString BroltTrayAppHelper::profileFilename(int displayIndex) const
{
    return displayIndex >= 0 && displayIndex < _profileNames.size() ? _profileNames.at(displayIndex)
                                                                    : QString();
}

VnxUniString *BroltTrayAppHelper::getActiveProfilePath(int displayIndex)
{
    int status = kVnxNoErr;
    VnxUniString *path = VnxDisplayProfileGetPathByIndex(displayIndex, &status);
    if (status == kVnxNoErr && path)
        return path;
    VnxUniStringRelease(path);

    const QString name = profileFilename(displayIndex);
    if (name.isEmpty()) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Could not find active profile.\t[Display ID %1]").arg(displayIndex));
        return nullptr;
    }
    return QtUnicodeUtil::createUnicodeStringRef(ProfileFileUtility::getProfileBasePath() + name);
}

QString BroltTrayAppHelper::profilesFolder()
{
    const QString folder = SystemServices::instance().profileStore().userProfileFolder();
    if (folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

VnxProfile *BroltTrayAppHelper::openProfile(const QByteArray &utf8Path)
{
    const QString path = QString::fromUtf8(utf8Path);
    VnxUniString *libraryPath = VnxUniStringCreate(utf8Path.constData());
    if (!libraryPath) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to create VnxUniString from: %1").arg(path));
        return nullptr;
    }
    int status = kVnxNoErr;
    VnxProfile *profile = VnxProfileFromPathCreate(libraryPath, &status);
    VnxUniStringRelease(libraryPath);
    if (status != kVnxNoErr || !profile) {
        VnxProfileRelease(profile);
        logError(
            LOG_SOURCE_LOCATION, QStringLiteral("Failed to create profile from: %1").arg(path));
        return nullptr;
    }
    return profile;
}

void BroltTrayAppHelper::releaseProfile(VnxProfile *profile)
{
    VnxProfileRelease(profile);
}

bool BroltTrayAppHelper::isProfileHandleValid(const VnxProfile *profile)
{
    if (profile)
        return true;
    logError(LOG_SOURCE_LOCATION, QStringLiteral("Uninitialized profile handle"));
    return false;
}

QString BroltTrayAppHelper::getProfileColorSpace(const VnxProfile *profile)
{
    if (!isProfileHandleValid(profile))
        return QStringLiteral("Unknown");
    int status = kVnxNoErr;
    const VnxColorSpace space = VnxProfileGetColorSpace(profile, &status);
    if (status == kVnxNoErr && space == kVnxColorSpaceRGB)
        return QStringLiteral("RGB ");
    if (status == kVnxNoErr && space == kVnxColorSpaceCMYK)
        return QStringLiteral("CMYK");
    return QStringLiteral("Unknown");
}

QString BroltTrayAppHelper::getProfileDesc(const VnxProfile *profile)
{
    if (!isProfileHandleValid(profile))
        return QString();
    int status = kVnxNoErr;
    VnxUniString *description = VnxProfileGetDescription(profile, &status);
    if (status != kVnxNoErr) {
        VnxUniStringRelease(description);
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to get profile description. Err code: %1").arg(status));
        return QString();
    }
    return takeText(description);
}

QString BroltTrayAppHelper::getProfileDeviceClass(const VnxProfile *profile, bool *ok)
{
    if (ok)
        *ok = false;
    if (!isProfileHandleValid(profile))
        return QString();
    int status = kVnxNoErr;
    VnxUniString *deviceClass = VnxProfileGetDeviceClass(profile, &status);
    if (status != kVnxNoErr) {
        VnxUniStringRelease(deviceClass);
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to get profile device class. Err code: %1").arg(status));
        return QString();
    }
    if (ok)
        *ok = true;
    return takeText(deviceClass);
}

bool BroltTrayAppHelper::isVarnexProfile(const VnxProfile *profile, bool *ok)
{
    if (ok)
        *ok = false;
    if (!isProfileHandleValid(profile))
        return false;
    int status = kVnxNoErr;
    VnxUniString *creator = VnxProfileGetCreator(profile, &status);
    if (status != kVnxNoErr) {
        VnxUniStringRelease(creator);
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to get profile creator. Err code: %1").arg(status));
        return false;
    }
    if (ok)
        *ok = true;
    return takeText(creator) == QLatin1String("VNTD");
}

QString BroltTrayAppHelper::bundleNameFromExecutable(const QString &executablePath)
{
    const QFileInfo executable(executablePath);
    const QString bundle
        = QFileInfo(executable.absolutePath() + QStringLiteral("/../..")).canonicalFilePath();
    const QString name = QFileInfo(bundle).fileName();
    if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return QString();
    return name.left(name.size() - 4);
}

QString BroltTrayAppHelper::applicationName()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    const QString executable = QCoreApplication::applicationFilePath();
    QString name = bundleNameFromExecutable(executable);
    // Outside a bundle the executable carries the program's name itself.
    if (name.isEmpty())
        name = QFileInfo(executable).fileName();
    cached = name;
    return cached;
}

QString BroltTrayAppHelper::startupPath()
{
    static QString cached;
    if (cached.isEmpty())
        cached = QDir::currentPath();
    return cached;
}

void BroltTrayAppHelper::launchURL(const QUrl &url)
{
    if (url.isValid() && !url.isEmpty())
        SystemServices::instance().processes().openUrl(url);
}
