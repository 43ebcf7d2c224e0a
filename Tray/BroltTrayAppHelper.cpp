/*
 * Wraps the colour library for the tray: it finds a display's active profile path, falling back to
 * a stored file name, reads profile attributes for the printer menu, and rebuilds display profiles
 * for a measured room light. A rebuild runs in three steps that callers take in this order.
 * prepareRebuilds collects the connected display IDs and their profile paths,
 * writeProfileWithAmbient tags and regenerates each profile, and installRebuiltProfile installs
 * the result; rebuildProfilesWithAmbient chains these steps for one ID. Library strings and
 * profiles are released after use, also on the error paths, and failures go to the tray logger
 * when one was given. The program name and start folder are kept in function-level statics.
 */
#include "BroltTrayAppHelper.h"

#include "AppModel.h"
#include "BroltTrayLogger.h"
#include "DisplayProfileObject.h"
#include "DisplayProfileObjectFactory.h"
#include "IProcesses.h"
#include "IProfileStore.h"
#include "Logger.h"
#include "Profile.h"
#include "ProfileFileUtility.h"
#include "QtUnicodeUtil.h"
#include "SystemServices.h"
#include "TrayProfileInstaller.h"
#include "VnxDisplayList.h"
#include "VnxDisplayProfile.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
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
    // Conversion has to come before the release: the caller hands over the string, and it must not
    // be used once released.
    const QString text = QtUnicodeUtil::fromUnicodeStringRef(string);
    VnxUniStringRelease(string);
    return text;
}
} // namespace

// Starts with STORED_PROFILE_NAMES empty slots, so every index from 0 to 99 reads as "no stored
// name" until it is set.
BroltTrayAppHelper::BroltTrayAppHelper(BroltTrayLogger *logger)
    : _logger(logger)
    , _profileNames(STORED_PROFILE_NAMES)
{ }

BroltTrayAppHelper::~BroltTrayAppHelper() = default;

void BroltTrayAppHelper::logError(const QString &source, const QString &message) const
{
    // Without a logger, errors are dropped without any other sign.
    if (_logger)
        _logger->error(source, message);
}

void BroltTrayAppHelper::setProfileFilename(int displayIndex, const QString &fileName)
{
    // Out-of-range indexes are ignored; with 100 slots, index 100 or -1 stores nothing.
    if (displayIndex >= 0 && displayIndex < _profileNames.size())
        _profileNames[displayIndex] = fileName;
}

QString BroltTrayAppHelper::profileFilename(int displayIndex) const
{
    // An out-of-range index reads the same as an unset slot: an empty string.
    return displayIndex >= 0 && displayIndex < _profileNames.size() ? _profileNames.at(displayIndex)
                                                                    : QString();
}

VnxUniString *BroltTrayAppHelper::getActiveProfilePath(int displayIndex)
{
    int status = kVnxNoErr;
    // The library's own answer comes first; the stored file name is only a fallback.
    VnxUniString *path = VnxDisplayProfileGetPathByIndex(displayIndex, &status);
    if (status == kVnxNoErr && path)
        return path;
    // A string returned together with an error status is released before the fallback, so nothing
    // leaks.
    VnxUniStringRelease(path);

    // Fallback: the stored name is appended to the profile base path, and the result is a new
    // library string that the caller releases.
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
    // A trailing slash is added when missing, so callers can append a file name: "/p/Profiles"
    // becomes "/p/Profiles/".
    const QString folder = SystemServices::instance().profileStore().userProfileFolder();
    if (folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

VnxProfile *BroltTrayAppHelper::openProfile(const QByteArray &utf8Path)
{
    const QString path = QString::fromUtf8(utf8Path);
    // The UTF-8 bytes go straight to the library; the QString copy is only used in log messages.
    VnxUniString *libraryPath = VnxUniStringCreate(utf8Path.constData());
    if (!libraryPath) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to create VnxUniString from: %1").arg(path));
        return nullptr;
    }
    int status = kVnxNoErr;
    VnxProfile *profile = VnxProfileFromPathCreate(libraryPath, &status);
    // The path string is released right after the open attempt, whether or not a profile came
    // back.
    VnxUniStringRelease(libraryPath);
    if (status != kVnxNoErr || !profile) {
        // A handle returned with an error status is released, so the caller only ever receives a
        // usable handle or null.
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
    // A null handle is logged here, so each getter below reports it once and returns its own
    // fallback value.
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
    // A failed read and any colour space other than RGB or CMYK both give "Unknown".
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
    // On failure the caller gets an empty string; only the log tells a read error apart from an
    // empty description.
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
    // ok is cleared first so that every early return leaves it false; it becomes true only after
    // the library read succeeds.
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
    // The creator code must match exactly, including case.
    return takeText(creator) == QLatin1String("VNTD");
}

QString BroltTrayAppHelper::bundleNameFromExecutable(const QString &executablePath)
{
    // The bundle lies two levels above the executable's folder: "/A/Foo.app/Contents/MacOS/foo"
    // resolves to "/A/Foo.app", then "Foo.app", then "Foo". canonicalFilePath is empty for a path
    // that does not exist, which gives an empty name.
    const QFileInfo executable(executablePath);
    const QString bundle
        = QFileInfo(executable.absolutePath() + QStringLiteral("/../..")).canonicalFilePath();
    const QString name = QFileInfo(bundle).fileName();
    // The suffix test ignores case, so "Foo.APP" also gives "Foo".
    if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return QString();
    return name.left(name.size() - 4);
}

QString BroltTrayAppHelper::applicationName()
{
    // Only a non-empty name is cached; an empty result is computed again on the next call.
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
    // Later changes to the working folder are not seen, because the first call's value is kept.
    if (cached.isEmpty())
        cached = QDir::currentPath();
    return cached;
}

void BroltTrayAppHelper::launchURL(const QUrl &url)
{
    // Invalid or empty URLs are ignored without logging.
    if (url.isValid() && !url.isEmpty())
        SystemServices::instance().processes().openUrl(url);
}

bool BroltTrayAppHelper::rebuildProfilesWithAmbient(double lux, int displayId)
{
    // An empty list means no connected display matched, or the display list could not be read;
    // both give false.
    QList<ProfileRebuild> rebuilds = prepareRebuilds({displayId});
    if (rebuilds.isEmpty())
        return false;
    bool all = true;
    // A failure does not stop the loop, so the remaining displays are still rebuilt.
    // ProfileNotOurs counts as a failure, and the install step runs only after ProfileRebuilt.
    for (ProfileRebuild &rebuild : rebuilds) {
        if (writeProfileWithAmbient(rebuild, lux) != ProfileRebuilt
            || !installRebuiltProfile(rebuild))
            all = false;
    }
    return all;
}

QList<BroltTrayAppHelper::ProfileRebuild> BroltTrayAppHelper::prepareRebuilds(
    const QList<int> &displayIds)
{
    QList<ProfileRebuild> rebuilds;
    int count = 0;
    int status = kVnxNoErr;
    VnxDisplayInfo **displays = VnxGetDisplayList(&count, &status, kVnxDisplayListOnline);
    // A mirrored-displays status still counts as success, so the list is used.
    if (status != kVnxNoErr && status != kVnxErrMirroredDisplays) {
        VnxDisplayInfoListRelease(displays, count);
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to detect displays. Error Code: %1").arg(status));
        return rebuilds;
    }
    // Displays are found by their ID, whatever their place in the list.
    QList<int> ids;
    // Displays whose ID cannot be read are left out, so they can never be rebuilt.
    for (int i = 0; displays && i < count; ++i) {
        int idStatus = kVnxNoErr;
        const int id = VnxDisplayInfoGetDisplayId(displays[i], &idStatus);
        if (idStatus == kVnxNoErr)
            ids.append(id);
    }
    // The list is released before the per-ID work; only the plain IDs are kept.
    VnxDisplayInfoListRelease(displays, count);

    // A -1 anywhere means every connected display, in list order; {2, -1} gives all IDs, not just
    // 2.
    const QList<int> wanted = displayIds.contains(-1) ? ids : displayIds;
    // Unconnected IDs are logged and skipped. An ID that appears twice in displayIds yields two
    // entries.
    for (int id : wanted) {
        if (!ids.contains(id)) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("No display with ID %1 is connected.").arg(id));
            continue;
        }
        ProfileRebuild rebuild;
        rebuild.displayId = id;
        // A display with no known profile is still added, with an empty path, and
        // writeProfileWithAmbient reports ProfileNotRebuilt for it.
        if (VnxUniString *path = getActiveProfilePath(id))
            rebuild.profilePath = takeText(path);
        rebuilds.append(rebuild);
    }
    return rebuilds;
}

BroltTrayAppHelper::RebuildOutcome BroltTrayAppHelper::writeProfileWithAmbient(
    ProfileRebuild &rebuild, double lux)
{
    const int displayId = rebuild.displayId;
    const QString &path = rebuild.profilePath;
    if (path.isEmpty())
        return ProfileNotRebuilt;

    Logger *trayLogger = Logger::getInstance(TRAY_LOGGER_FILE);
    Profile profile(trayLogger);
    if (!profile.open(path)) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Error opening profile.\t[Display ID -> %1] ---[Display Profile Name -> "
                           "%2]")
                .arg(displayId)
                .arg(path));
        return ProfileNotRebuilt;
    }
    const QString creator = AppModel::applicationCreatorName();
    // Only profiles whose "CreatorApp" entry matches this application's creator name are changed;
    // others return ProfileNotOurs, not ProfileNotRebuilt.
    if (!profile.contains(QStringLiteral("CreatorApp"), creator)) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Profile does not contain correct creator : [Display ID -> %1] --- "
                           "[Display Profile Name -> %2] --- [Checkfing for Application creator "
                           "=> %3]")
                .arg(displayId)
                .arg(path, creator));
        return ProfileNotOurs;
    }
    // The reading is stored with six significant digits: 123.456789 becomes "123.457" and 1234567
    // becomes "1.23457e+06".
    profile.appendToDictTag({{QStringLiteral("MeasuredAmbient"), QString::number(lux, 'g', 6)}});

    DisplayProfileObject *object = DisplayProfileObjectFactory::getInstance()->create();
    // The message is built when it is called, so lastError reflects the step that just failed.
    const auto failed = [&] {
        return QStringLiteral("Failed to regenerate display profile with Ambient.\t"
                              "[Display ID %1] ---[Display Profile Name %2] -- [Error "
                              "Code: %3]")
            .arg(displayId)
            .arg(path)
            .arg(object->lastError());
    };
    if (!object->loadFromProfile(path)) {
        logError(LOG_SOURCE_LOCATION, failed());
        return ProfileNotRebuilt;
    }
    // An object that uses neither CIECAM02 nor flare is not regenerated and counts as not rebuilt.
    if (!object->getUseCIECAM02() && !object->hasFlare()) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("The profile %1 has neither ALSC nor flare. Will not regenerate.")
                .arg(path));
        return ProfileNotRebuilt;
    }
    // The dictionary passed over already holds the new MeasuredAmbient entry, so the rebuilt
    // profile carries it.
    if (!object->setDictTagMap(profile.dictionaryTag())) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to regenerate display profile with Ambient. Could not add "
                           "profile dictionary into profile object"));
        return ProfileNotRebuilt;
    }
    // The Profile's reference is released once its dictionary has been handed over, before the new
    // file is written.
    profile.releaseProfileReference();
    // The library gets whole lux, truncated: 250.9 becomes 250, while the dictionary keeps
    // "250.9".
    if (!object->updateProfileWithAmbient(path, int(lux), &rebuild.rebuiltPath)) {
        logError(LOG_SOURCE_LOCATION, failed());
        return ProfileNotRebuilt;
    }
    if (_logger)
        _logger->info(QStringLiteral("Profile created successfully at: %1 with ambient luminance "
                                     "of %2 for display index %3")
                          .arg(rebuild.rebuiltPath)
                          .arg(lux)
                          .arg(displayId));
    return ProfileRebuilt;
}

bool BroltTrayAppHelper::installRebuiltProfile(const ProfileRebuild &rebuild)
{
    // An empty path would install nothing and report it done.
    if (rebuild.rebuiltPath.isEmpty())
        return false;
    QString errorText;
    const bool installed = TrayProfileInstaller::installAndActivateProfile(
        rebuild.rebuiltPath, rebuild.displayId, errorText);
    // Any error text is logged, even when the install reports success.
    if (!errorText.isEmpty())
        logError(LOG_SOURCE_LOCATION, errorText);
    return installed;
}

bool BroltTrayAppHelper::getProfileAmbient(double &lux, int displayIndex)
{
    int status = kVnxNoErr;
    // The library's profile for the display is tried first; otherwise the active path, including
    // the stored-name fallback, is opened directly.
    VnxProfile *profile = VnxDisplayProfileGetFromIndex(displayIndex, &status);
    if (status != kVnxNoErr || !profile) {
        VnxProfileRelease(profile);
        profile = nullptr;
        if (VnxUniString *path = getActiveProfilePath(displayIndex)) {
            int openStatus = kVnxNoErr;
            profile = VnxProfileFromPathCreate(path, &openStatus);
            VnxUniStringRelease(path);
            // A handle returned with an error status is dropped; a null handle with a success
            // status is caught by the check below.
            if (openStatus != kVnxNoErr) {
                VnxProfileRelease(profile);
                profile = nullptr;
            }
        }
    }
    if (!profile)
        return false;

    bool found = false;
    int metaStatus = kVnxNoErr;
    VnxNameValueMap *meta = VnxProfileGetMetaDataMap(profile, &metaStatus);
    // A failed metadata read, a failed conversion or a missing key all return false and leave lux
    // unchanged.
    if (meta && metaStatus == kVnxNoErr) {
        QMap<QString, QString> entries;
        QString error;
        if (VnxNameValueMapUtil::convertVnxNameValueMapToQMap(meta, entries, error)
            && entries.contains(QStringLiteral("MeasuredAmbient"))) {
            // A value that is no number is no ambient value, not a dark room.
            bool isNumber = false;
            const double value
                = entries.value(QStringLiteral("MeasuredAmbient")).toDouble(&isNumber);
            // lux is written only for a parsed number: "250" gives 250.0, while "abc" or an empty
            // value is logged and gives false.
            if (isNumber) {
                lux = value;
                found = true;
            } else {
                logError(LOG_SOURCE_LOCATION,
                    QStringLiteral("MeasuredAmbient of display %1 is not a number: %2")
                        .arg(displayIndex)
                        .arg(entries.value(QStringLiteral("MeasuredAmbient"))));
            }
        }
    }
    // The map and the profile are both released on every path that reaches here, including when
    // the metadata read failed.
    VnxNameValueMapRelease(meta);
    VnxProfileRelease(profile);
    return found;
}
