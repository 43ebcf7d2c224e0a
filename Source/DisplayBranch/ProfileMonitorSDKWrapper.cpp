/*
 * Reads the connected displays from the colour library into MonitorInfo records, and reads a
 * display's active profile: its path, its creator and metadata, its creation time and the CxF
 * calibration it embeds. Library strings, profiles and the display list are held in small owners
 * in the anonymous namespace that release them on every return. A listing first cleans each name,
 * gives nameless displays "Display n" names, and numbers repeated names. Only then does it read
 * the stored record for each display, because records are keyed by the numbered name.
 */
#include "ProfileMonitorSDKWrapper.h"

#include "AppModel.h"
#include "CxfIO.h"
#include "DeviceMatrixSelector.h"
#include "DeviceProfileRecord.h"
#include "DisplayBranchData.h"
#include "IDeviceProfileRecordManager.h"
#include "IMeasurementLogger.h"
#include "IUtilities.h"
#include "Logger.h"
#include "MonitorInfo.h"
#include "ProfileFileUtility.h"
#include "QtUnicodeUtil.h"
#include "TMultiScreenHandler.h"
#include "VnxDisplayList.h"
#include "VnxDisplayProfile.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdlib>
#include <memory>

// Compared with the creator field of a profile in isVarnexProfile.
const QString ProfileMonitorSDKWrapper::VARNEX_PROFILE_CREATOR = QStringLiteral("VNTD");
// The metadata key whose value must equal AppModel::applicationCreatorName() in
// isCreatedByTintoroDisplay.
const QString ProfileMonitorSDKWrapper::CREATOR_APP_KEY = QStringLiteral("CreatorApp");

namespace {

// Lets a UniString release its library string when it leaves scope, so early returns do not need
// their own release calls.
struct UniStringRelease
{
    void operator()(VnxUniString *string) const { VnxUniStringRelease(string); }
};
using UniString = std::unique_ptr<VnxUniString, UniStringRelease>;

struct ProfileRelease
{
    void operator()(VnxProfile *profile) const { VnxProfileRelease(profile); }
};
using Profile = std::unique_ptr<VnxProfile, ProfileRelease>;

QString text(const VnxUniString *string)
{
    // The library's UTF-8 copy is turned into a QString and then released; when there is no copy,
    // the result is a null QString.
    char *utf8 = VnxUniStringCopyCStringData(string);
    const QString result = utf8 ? QString::fromUtf8(utf8) : QString();
    VnxUniCStringRelease(utf8);
    return result;
}

// The list as the colour library gives it; the entries are released with the list.
class DisplayList
{
public:
    // The whole list is fetched once, at construction; the library sets the count and the status.
    DisplayList() { _entries = VnxGetDisplayList(&_count, &_status, kVnxDisplayListAll); }
    ~DisplayList() { VnxDisplayInfoListRelease(_entries, _count); }
    DisplayList(const DisplayList &) = delete;
    DisplayList &operator=(const DisplayList &) = delete;

    int status() const { return _status; }
    // A list with no entries counts as empty, so loops over a failed fetch run zero times.
    int count() const { return _entries ? _count : 0; }
    // i must be below count(); no bounds are checked.
    const VnxDisplayInfo *at(int i) const { return _entries[i]; }
    // Lets a caller read a list the library flagged for mirrored displays; usable() then goes by
    // the count alone.
    void treatMirroringAsSuccess() { _status = kVnxNoErr; }
    // False, with the error logged, when the library gave no list to read.
    bool usable(IMeasurementLogger *logger) const
    {
        if (_status == kVnxNoErr && count() > 0)
            return true;
        logger->error(
            LOG_SOURCE_LOCATION, QStringLiteral("Error in getting display list: %1").arg(_status));
        return false;
    }

private:
    VnxDisplayInfo **_entries = nullptr;
    int _count = 0;
    int _status = kVnxNoErr;
};

// The profile at the path, opened; null when it cannot be read.
Profile openProfile(const QString &profilePath)
{
    UniString path(QtUnicodeUtil::createUnicodeStringRef(profilePath));
    if (!path)
        return Profile();
    int status = kVnxNoErr;
    Profile profile(VnxProfileFromPathCreate(path.get(), &status));
    // On a failed open, the local profile goes out of scope, and its owner releases whatever
    // object the library returned.
    return status == kVnxNoErr ? std::move(profile) : Profile();
}

} // namespace

ProfileMonitorSDKWrapper::ProfileMonitorSDKWrapper(
    IDeviceProfileRecordManager *recordManager, IUtilities *utilities, IMeasurementLogger *logger)
    : _logger(logger)
    , _utilities(utilities)
    , _recordManager(recordManager)
{
    // Without device matrix support the selector stays null, and readStoredRecord then sets no
    // matrix.
    if (AppModel::isDeviceMatrixSupported())
        _matrixSelector = new DeviceMatrixSelector(nullptr);
}

ProfileMonitorSDKWrapper::~ProfileMonitorSDKWrapper()
{
    delete _matrixSelector;
}

QList<MonitorInfo *> ProfileMonitorSDKWrapper::getDisplayListInfo()
{
    QList<MonitorInfo *> monitors;
    // Reset so that nameless displays are numbered from 1 in each listing.
    _namelessDisplayCounter = 0;
    TMultiScreenHandler screens;
    Q_UNUSED(screens)

    DisplayList list;
    // Mirroring is reported to the user in a modal box kept on top. The listing then goes on with
    // the status cleared, so the mirrored displays are still listed.
    if (list.status() == kVnxErrMirroredDisplays) {
        _logger->error(
            LOG_SOURCE_LOCATION, QStringLiteral("Error: Display cloning in use; Abort."));
        QMessageBox box(QMessageBox::Critical,
            QCoreApplication::translate("ProfileMonitorSDKWrapper", "Error"),
            QCoreApplication::translate("ProfileMonitorSDKWrapper",
                "Cloned display mode is not supported for monitor calibration. Please change "
                "your display settings to 'single display' or 'extended desktop' and re-open "
                "the application."),
            QMessageBox::Ok);
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.exec();
        list.treatMirroringAsSuccess();
    }
    if (!list.usable(_logger))
        return monitors;

    for (int i = 0; i < list.count(); ++i) {
        const VnxDisplayInfo *entry = list.at(i);
        int status = kVnxNoErr;
        auto *monitor = new MonitorInfo;
        // displayName is the cleaned name. monitorDisplayName matches it, except that a name left
        // empty by cleaning becomes "Display n".
        monitor->displayName = _utilities->removeInvalidCharactersAndTrim(
            text(VnxDisplayInfoGetDisplayName(entry, &status)));
        monitor->monitorDisplayName = correctVnxDisplayName(monitor->displayName);
        // The iMac 4k flag takes the place of the hardware id that the library reports.
        monitor->hardwareId = VnxDisplayInfoGetIsiMac4kOrAbove(entry, &status)
            ? QStringLiteral("iMac 4k")
            : text(VnxDisplayInfoGetDisplayHardwareId(entry, &status));
        monitor->monitorType = LCD;
        monitor->monitorIndex = VnxDisplayInfoGetDisplayId(entry, &status);
        monitor->isPrimary = TMultiScreenHandler::IsMainScreen(monitor->monitorIndex);
        monitor->isAppleDisplay = VnxDisplayInfoGetIsAppleDisplay(entry, &status);
        monitors.append(monitor);
    }

    // Records are kept under the numbered names, so the names are made distinct before any
    // record is read.
    numberDuplicateNames(monitors);
    for (MonitorInfo *monitor : qAsConst(monitors)) {
        readStoredRecord(*monitor);
        _logger->write(QStringLiteral("Display Name: %1 ---- Hardware ID: %2 --- DisplayIndex : %3")
                           .arg(monitor->monitorDisplayName, monitor->hardwareId)
                           .arg(monitor->monitorIndex));
    }
    return monitors;
}

void ProfileMonitorSDKWrapper::readStoredRecord(MonitorInfo &monitor)
{
    // The record is looked up by the display's numbered name, with an empty third key.
    const DeviceProfileRecord record = _recordManager->getDeviceProfileRecord(
        DeviceTypeDisplay, monitor.monitorDisplayName, QString());
    monitor.isEnableTavrel = record.enableDDC;
    if (_matrixSelector)
        monitor.monitorMatrixCalibration
            = _matrixSelector->getSelectMatrix(record, monitor.hardwareId);
}

namespace {
// Calls `numbered` (first, other, suffix) for each later name equal to an earlier one, after
// appending the suffix to it; one counter serves the whole list.
template <typename Numbered>
void numberRepeats(QStringList &names, Numbered numbered)
{
    // One counter serves every group: A, A, B, B gives A, A(2), B, B(3).
    int counter = 2;
    for (int i = 0; i < names.size(); ++i) {
        // Each later name is compared with name i and is renamed once it matches. So A, A, A gives
        // A, A(2), A(3), and the renamed entries are not matched again when they take their turn
        // as name i.
        for (int j = i + 1; j < names.size(); ++j) {
            if (names.at(j) != names.at(i))
                continue;
            const QString suffix = QStringLiteral("(%1)").arg(counter++);
            names[j] += suffix;
            numbered(i, j, suffix);
        }
    }
}
} // namespace

void ProfileMonitorSDKWrapper::numberDuplicateNames(QList<MonitorInfo *> &monitors)
{
    QStringList names;
    for (const MonitorInfo *monitor : qAsConst(monitors))
        names.append(monitor->monitorDisplayName);
    // displayName gets the same suffix only when it also equals the first display's displayName.
    // Example: a nameless display (named "Display 1") followed by one really named "Display 1":
    // only the second one's monitorDisplayName becomes "Display 1(2)".
    numberRepeats(names, [&monitors](int first, int other, const QString &suffix) {
        if (monitors.at(other)->displayName == monitors.at(first)->displayName)
            monitors.at(other)->displayName += suffix;
    });
    // Numbering ran on the copied names, so the numbered names are written back by position.
    for (int i = 0; i < monitors.size(); ++i)
        monitors.at(i)->monitorDisplayName = names.at(i);
}

QStringList ProfileMonitorSDKWrapper::numberDuplicateNames(QStringList recordNames)
{
    // The callback does nothing; the names themselves are numbered exactly as in the monitor
    // version.
    numberRepeats(recordNames, [](int, int, const QString &) {});
    return recordNames;
}

QList<DisplayInfo> ProfileMonitorSDKWrapper::getDisplayList()
{
    QList<DisplayInfo> displays;
    // Unlike getDisplayListInfo, there is no box for mirroring and no cleaning or numbering of
    // names, and nameless displays stay nameless.
    DisplayList list;
    if (list.status() == kVnxErrMirroredDisplays)
        list.treatMirroringAsSuccess();
    if (!list.usable(_logger))
        return displays;
    for (int i = 0; i < list.count(); ++i) {
        int status = kVnxNoErr;
        DisplayInfo display;
        display.displayName = text(VnxDisplayInfoGetDisplayName(list.at(i), &status));
        display.monitorDisplayName = display.displayName;
        display.displayId = VnxDisplayInfoGetDisplayId(list.at(i), &status);
        _logger->write(QStringLiteral("Display Name: %1 ---- Display ID: %2")
                           .arg(display.displayName)
                           .arg(display.displayId));
        displays.append(display);
    }
    return displays;
}

int ProfileMonitorSDKWrapper::getNumberOfDisplays()
{
    // Each call fetches the list again and logs every display.
    return getDisplayList().size();
}

QString ProfileMonitorSDKWrapper::correctVnxDisplayName(const QString &name)
{
    if (!name.isEmpty())
        return name;
    return QCoreApplication::translate("QObject", "Display %1").arg(++_namelessDisplayCounter);
}

QString ProfileMonitorSDKWrapper::getActiveDisplayProfileForIndex(
    int displayIndex, const QString &displayName)
{
    int status = kVnxNoErr;
    // The library's own path for the display wins. A null path or an error falls back to the file
    // that the display's record names, taken in the current profile folder.
    UniString path(VnxDisplayProfileGetPathByIndex(displayIndex, &status));
    if (status == kVnxNoErr && path)
        return text(path.get());

    const DeviceProfileRecord record
        = _recordManager->getDeviceProfileRecord(DeviceTypeDisplay, displayName, QString());
    if (!record.profileFilename.isEmpty())
        return ProfileFileUtility::getProfileBasePath() + record.profileFilename;

    _logger->error(LOG_SOURCE_LOCATION,
        QStringLiteral("Error in getting active display for monitor index: %1").arg(displayIndex));
    return QString();
}

bool ProfileMonitorSDKWrapper::isVarnexProfile(QString profilePath)
{
    const Profile profile = openProfile(profilePath);
    if (!profile)
        return false;
    int status = kVnxNoErr;
    UniString creator(VnxProfileGetCreator(profile.get(), &status));
    if (status != kVnxNoErr || !creator)
        return false;
    UniString expected(QtUnicodeUtil::createUnicodeStringRef(VARNEX_PROFILE_CREATOR));
    // Equal only when the comparison returns 0. When the expected string cannot be made, the
    // answer is false.
    return expected && VnxUniStringCompare(creator.get(), expected.get()) == 0;
}

bool ProfileMonitorSDKWrapper::isCreatedByTintoroDisplay(
    int displayIndex, const QString &displayName)
{
    const Profile profile = openProfile(getActiveDisplayProfileForIndex(displayIndex, displayName));
    if (!profile)
        return false;
    int status = kVnxNoErr;
    VnxNameValueMap *map = VnxProfileGetMetaDataMap(profile.get(), &status);
    // The map is released on this path too, whenever the library handed one back.
    if (status != kVnxNoErr || !map) {
        VnxNameValueMapRelease(map);
        return false;
    }
    QMap<QString, QString> metaData;
    QString error;
    // The conversion's error text is not read; the check uses whatever entries the conversion
    // produced.
    VnxNameValueMapUtil::convertVnxNameValueMapToQMap(map, metaData, error);
    VnxNameValueMapRelease(map);
    return metaData.contains(CREATOR_APP_KEY)
        && metaData.value(CREATOR_APP_KEY) == AppModel::applicationCreatorName();
}

QDateTime ProfileMonitorSDKWrapper::getProfileCreationTime(QString profilePath)
{
    const Profile profile = openProfile(profilePath);
    if (!profile)
        return QDateTime();
    int status = kVnxNoErr;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    VnxProfileGetCreationTime(profile.get(), &year, &month, &day, &hour, &minute, &second, &status);
    // Values of a failed read are not defined; no date is better than a made-up one.
    if (status != kVnxNoErr)
        return QDateTime();
    // Fields out of range give an invalid QDate, and so an invalid QDateTime.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, 0));
}

bool ProfileMonitorSDKWrapper::updateFromMatchTargetProfile(
    int index, DisplayBranchData &branchData)
{
    // index selects from branchData.monitorsInfo; the library is given that entry's monitorIndex.
    if (index < 0 || index >= branchData.monitorsInfo.size())
        return false;
    const MonitorInfo *target = branchData.monitorsInfo.at(index);
    UniString path(QtUnicodeUtil::createUnicodeStringRef(
        getActiveDisplayProfileForIndex(target->monitorIndex, target->monitorDisplayName)));
    if (!path)
        return false;

    int status = kVnxNoErr;
    UniString cxfText(VnxProfileGetCxfDataBuffer(path.get(), &status));
    if (status != kVnxNoErr || !cxfText)
        return false;
    // The CxF text is parsed with the display log as its logger.
    CxfIO cxf(Logger::getInstance(QStringLiteral("DisplayLogger.txt")));
    if (!cxf.readStream(text(cxfText.get())))
        return false;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    if (status != kVnxNoErr || !params) {
        VnxProfileDisplayParamsRelease(params);
        return false;
    }
    const bool paramsRead = cxf.getDisplayProfileParameters(params);
    // The branch data is changed only once the parameters have been read; the parameters are
    // released on both outcomes.
    if (paramsRead)
        branchData.updateFromProfileRef(params);
    VnxProfileDisplayParamsRelease(params);
    if (!paramsRead)
        return false;

    // The profile's own white is what the display was brought to; it holds over the target
    // the record asked for.
    double *white = VnxProfileGetWhiteXYZ(path.get(), &status);
    if (status == kVnxNoErr && white) {
        PatchMeasurementData value;
        // The current value is fetched first, so its fields other than xyz and yxy are kept.
        branchData.whitePointValue(value);
        for (int i = 0; i < 3; ++i) {
            value.xyz[i] = white[i];
            // The chromaticity follows from the new white, not from the one before.
            value.yxy[i] = -1.0;
        }
        branchData.setWhitePoint(WhitePointXYZ);
        branchData.setWhitePointValue(value);
        branchData.setNativeLuminance(false);
        // Target luminance becomes the white's Y component: a white of (95.0, 100.0, 108.9) gives
        // 100.0.
        branchData.setTargetLuminance(white[1]);
    }
    // free is called whether or not the white was read (free of null does nothing). The result is
    // true even when no white was read, because the settings were already taken.
    std::free(white);
    return true;
}
