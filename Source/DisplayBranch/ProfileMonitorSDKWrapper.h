#pragma once

#include "DisplayInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DeviceMatrixSelector;
class DisplayBranchData;
class IDeviceProfileRecordManager;
class IMeasurementLogger;
class IUtilities;
class MonitorInfo;

// The connected displays as MonitorInfo records, and what the profile a display uses says:
// its path, whether this program made it, when, and the calibration it carries.
class ProfileMonitorSDKWrapper
{
public:
    static const QString VARNEX_PROFILE_CREATOR;
    static const QString CREATOR_APP_KEY;

    // None of the three is owned; the record manager and the logger outlive the wrapper.
    ProfileMonitorSDKWrapper(IDeviceProfileRecordManager *recordManager, IUtilities *utilities,
        IMeasurementLogger *logger);
    ~ProfileMonitorSDKWrapper();

    ProfileMonitorSDKWrapper(const ProfileMonitorSDKWrapper &) = delete;
    ProfileMonitorSDKWrapper &operator=(const ProfileMonitorSDKWrapper &) = delete;

    // New records in display-list order, each with a distinct monitorDisplayName and the
    // values of the record stored under that name; the caller owns them.
    QList<MonitorInfo *> getDisplayListInfo();
    QList<DisplayInfo> getDisplayList();
    int getNumberOfDisplays();
    // A nameless display's name: "Display 1", "Display 2", ... within one listing.
    QString correctVnxDisplayName(const QString &name);

    // The display's default profile, else the file its record names; empty when neither.
    // The name is the one the display's record is stored under (its monitorDisplayName).
    QString getActiveDisplayProfileForIndex(int displayIndex, const QString &displayName);
    bool isVarnexProfile(QString profilePath);
    bool isCreatedByTintoroDisplay(int displayIndex, const QString &displayName);
    // Null when the profile cannot be read.
    QDateTime getProfileCreationTime(QString profilePath);
    // Takes the calibration embedded in the active profile of the display at `index` of the
    // branch data's monitor list into the branch data. True only when the embedded settings
    // could be read; nothing is taken over otherwise.
    bool updateFromMatchTargetProfile(int index, DisplayBranchData &branchData);

    // Numbers repeated monitorDisplayNames in list order: the second "A" becomes "A(2)", and
    // one counter serves the whole list (A, A, B, B give A, A(2), B, B(3)). The displayName
    // is numbered too where it was the same as well.
    static void numberDuplicateNames(QList<MonitorInfo *> &monitors);
    // The same numbering for a plain list of record names, for programs that read the records
    // this one writes (the tray): numberDuplicateNames({"A", "A"}) gives {"A", "A(2)"}.
    static QStringList numberDuplicateNames(QStringList recordNames);

private:
    // The DDC flag and calibration matrix stored for the display under its monitorDisplayName.
    void readStoredRecord(MonitorInfo &monitor);

    IMeasurementLogger *_logger;
    IUtilities *_utilities;
    DeviceMatrixSelector *_matrixSelector = nullptr;
    IDeviceProfileRecordManager *_recordManager;
    int _namelessDisplayCounter = 0;
};
