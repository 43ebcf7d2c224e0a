#pragma once

#include "VnxTypes.h"

#include <QString>
#include <QUrl>
#include <QList>
#include <QVector>

class BroltTrayLogger;

// The small services the tray needs around profiles and its own program: each display's active
// profile, what the printer-profile menu reads from a profile, the user's profile folder, the
// program's name and start folder, and opening addresses. Failures go to the tray log.
class BroltTrayAppHelper
{
public:
    static const int STORED_PROFILE_NAMES = 100;

    explicit BroltTrayAppHelper(BroltTrayLogger *logger);
    virtual ~BroltTrayAppHelper();

    BroltTrayAppHelper(const BroltTrayAppHelper &) = delete;
    BroltTrayAppHelper &operator=(const BroltTrayAppHelper &) = delete;

    BroltTrayLogger *logger() const { return _logger; }

    // The display record's "ProfileFilename", kept for displays whose active profile the
    // library cannot report. Indexes outside 0..99 are not kept.
    void setProfileFilename(int displayIndex, const QString &fileName);
    QString profileFilename(int displayIndex) const;

    // A new library string the caller releases, or null when the display has no known profile.
    VnxUniString *getActiveProfilePath(int displayIndex);

    // One display's profile to rebuild, as the GUI thread found it before the rebuild.
    struct ProfileRebuild
    {
        int displayId = -1;
        QString profilePath; // empty: the display has no known profile
        QString rebuiltPath; // the file the rebuilt profile went into
    };
    enum RebuildOutcome { ProfileRebuilt, ProfileNotOurs, ProfileNotRebuilt };

    // Rebuilds the active profile of the display with this ID (every display for -1) for the
    // room light `lux`, writes it into the user's profile folder and installs it; false when any
    // failed. GUI thread: it reads the display list.
    bool rebuildProfilesWithAmbient(double lux, int displayId);
    // The displays with these IDs that are connected, with their active profiles. GUI thread:
    // the display list and the profile names are the GUI thread's.
    QList<ProfileRebuild> prepareRebuilds(const QList<int> &displayIds);
    // Writes the rebuilt profile into the user's profile folder (over the old file only where
    // that is a file of its own there) and says where in `rebuiltPath`; any thread, as it reads
    // nothing but the file.
    RebuildOutcome writeProfileWithAmbient(ProfileRebuild &rebuild, double lux);
    // Installs and activates the rebuilt profile. GUI thread.
    bool installRebuiltProfile(const ProfileRebuild &rebuild);
    // The "MeasuredAmbient" value of the display's active profile; false without a number.
    bool getProfileAmbient(double &lux, int displayIndex);

    // The user's profile folder ending in "/"; empty when there is none.
    virtual QString profilesFolder();

    // A profile handle the caller releases with releaseProfile, or null.
    VnxProfile *openProfile(const QByteArray &utf8Path);
    void releaseProfile(VnxProfile *profile);
    bool isProfileHandleValid(const VnxProfile *profile);
    // "RGB ", "CMYK" or "Unknown".
    QString getProfileColorSpace(const VnxProfile *profile);
    QString getProfileDesc(const VnxProfile *profile);
    // `ok` is false when the library could not read the profile's class or creator.
    QString getProfileDeviceClass(const VnxProfile *profile, bool *ok = nullptr);
    bool isVarnexProfile(const VnxProfile *profile, bool *ok = nullptr);

    // The tray program's name: the bundle's name without ".app" when it runs from a bundle,
    // else its executable's name. Kept once known.
    virtual QString applicationName();
    // The working folder at the first call, kept for the run.
    QString startupPath();
    void launchURL(const QUrl &url);
    bool hasBuiltInSensor() const { return false; }

    // The bundle's name for an executable in "<name>.app/Contents/MacOS", compared without
    // case; empty for an executable outside a bundle.
    static QString bundleNameFromExecutable(const QString &executablePath);

private:
    void logError(const QString &source, const QString &message) const;

    BroltTrayLogger *_logger;
    QVector<QString> _profileNames;
};
