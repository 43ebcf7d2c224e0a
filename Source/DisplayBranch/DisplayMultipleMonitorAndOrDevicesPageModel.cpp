/*
 * Reads the display list from the monitor wrapper when the model is built, passes it through
 * ProfileMonitorSDKWrapper::numberDuplicateNames, logs it, and hands the same records to the
 * window position model, the shared branch data and the record manager. On the first showing the
 * list goes to the view through sgMonitorInfo. The view answers through onDisplaySelected, which
 * fills the branch data's device name, monitor index, profile name and path, then asks for the
 * page numbers to be counted again. onMatchDisplay either copies a matched display's settings into
 * the branch data or, given an empty name, resets the run and chooses the stored display again.
 * The model owns the MonitorInfo records and deletes them when it goes.
 */
#include "DisplayMultipleMonitorAndOrDevicesPageModel.h"

#include "DisplayOriginals.h"

#include "ScreenPatchesPainter.h"

#include "DisplayBranchData.h"
#include "DisplayUtility.h"
#include "IDeviceProfileRecordManager.h"
#include "IMeasurementLogger.h"
#include "IWindowPositionModel.h"
#include "Logger.h"
#include "MonitorInfo.h"
#include "PatchMeasurementData.h"
#include "ProfileFileUtility.h"
#include "ProfileMonitorSDKWrapper.h"

#include <QRect>

const QString DisplayMultipleMonitorAndOrDevicesPageModel::WHITE_POINT_D65 = QStringLiteral("D65");

DisplayMultipleMonitorAndOrDevicesPageModel::DisplayMultipleMonitorAndOrDevicesPageModel(
    DisplayBranchData &branchData, IWindowPositionModel &windowPositionModel,
    IDeviceProfileRecordManager &recordManager, ProfileMonitorSDKWrapper *monitorWrapper,
    IMeasurementLogger *logger, IBroltSettings *settings, IUtilities *utilities,
    IMarskDriver *marskDriver, IVnxLaptopIFSDKWrapper *laptopWrapper, ITessom2Driver *tessom2Driver)
    : _branchData(branchData)
    , _windowPositionModel(windowPositionModel)
    , _logger(logger)
    , _settings(settings)
    , _utilities(utilities)
    , _recordManager(recordManager)
    , _monitorWrapper(monitorWrapper)
    , _marskDriver(marskDriver)
    , _tessom2Driver(tessom2Driver)
    , _laptopWrapper(laptopWrapper)
{
    // The list is read here, so the branch data and the window position model already hold it when
    // shouldShowPage is first asked.
    findMonitors();
}

DisplayMultipleMonitorAndOrDevicesPageModel::~DisplayMultipleMonitorAndOrDevicesPageModel()
{
    // A newer page may already have handed its own list out; only ours is taken back.
    if (_branchData.monitorsInfo == _monitorsInfo) {
        _branchData.monitorsInfo.clear();
        _windowPositionModel.setMonitorsInfo(QList<MonitorInfo *>());
    }
    // The records are deleted in both cases; the comparison above compares the lists' pointers, so
    // it holds only while the branch data still has these very records.
    qDeleteAll(_monitorsInfo);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::findMonitors()
{
    // Deleting before clearing drops the records of an earlier read; in the constructor the list
    // is still empty and this does nothing.
    qDeleteAll(_monitorsInfo);
    _monitorsInfo.clear();
    // Without a wrapper the list stays empty: shouldShowPage then returns false, and the view gets
    // no entries.
    if (_monitorWrapper)
        _monitorsInfo = _monitorWrapper->getDisplayListInfo();
    _windowPositionModel.setMonitorsInfo(_monitorsInfo);
    // The window position model is given the list again inside checkMonitorNames, after
    // numberDuplicateNames has had its chance to change the names.
    checkMonitorNames();
    dumpMonitorInfos();
    // The branch data gets the same pointers; the destructor's comparison depends on this.
    _branchData.monitorsInfo = _monitorsInfo;
    // Called last, because the record manager is handed the branch data, which only now holds the
    // list.
    _recordManager.updateDisplaysConnected(_branchData);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::checkMonitorNames()
{
    ProfileMonitorSDKWrapper::numberDuplicateNames(_monitorsInfo);
    _windowPositionModel.setMonitorsInfo(_monitorsInfo);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::dumpMonitorInfos()
{
    if (!_logger)
        return;
    for (const MonitorInfo *monitor : qAsConst(_monitorsInfo)) {
        _logger->write(QStringLiteral("Monitor Name: %1").arg(monitor->displayName));
        // The type is logged as its integer value.
        _logger->write(QStringLiteral("Monitor Type: %1").arg(int(monitor->monitorType)));
        _logger->write(QStringLiteral("Serial Number: %1").arg(monitor->partnerSerialNumber));
    }
}

bool DisplayMultipleMonitorAndOrDevicesPageModel::shouldShowPage(PageAction)
{
    // With two or more displays the user must choose, so the page always shows.
    if (_monitorsInfo.size() >= 2)
        return true;
    // Example: one display and a monitor index of -1; the display is chosen here without the page,
    // and the page then shows only if screenOf finds no screen for the index this set.
    if (_monitorsInfo.size() == 1 && _branchData.monitorIndex() < 0)
        initDisplayBranchData(*_monitorsInfo.first());
    // The only display, on no screen: the page shows, and says why the run cannot go on.
    return _monitorsInfo.size() == 1 && !isChosenDisplayOnScreen();
}

QString DisplayMultipleMonitorAndOrDevicesPageModel::chosenDisplayName() const
{
    return _branchData.deviceName;
}

bool DisplayMultipleMonitorAndOrDevicesPageModel::isChosenDisplayOnScreen() const
{
    // The index is the one the window position model gave for the chosen device name in
    // initDisplayBranchData.
    return ScreenPatchesPainter::screenOf(_branchData.monitorIndex()) != nullptr;
}

int DisplayMultipleMonitorAndOrDevicesPageModel::getMonitorIndex()
{
    return _branchData.monitorIndex();
}

void DisplayMultipleMonitorAndOrDevicesPageModel::setMeasurementDevice(
    MeasurementDevice device, bool recalculate)
{
    _branchData.supportedDevice = device;
    // Passing false lets a caller set the device without the page numbering being counted again.
    if (recalculate)
        emit sgRecalculatePageNumbers();
}

bool DisplayMultipleMonitorAndOrDevicesPageModel::isMarskDisplay(QString)
{
    return false;
}

void DisplayMultipleMonitorAndOrDevicesPageModel::setWindowGeometry(const QRect &) { }

bool DisplayMultipleMonitorAndOrDevicesPageModel::isProjectorWorkflow() const
{
    // Reads the branch data's type, which initDisplayBranchData leaves alone once it is PROJECTOR.
    return _branchData.monitorType == PROJECTOR;
}

MonitorInfo *DisplayMultipleMonitorAndOrDevicesPageModel::findDisplay(int displayId) const
{
    // Matches on monitorIndex, not the list position; the first display with that ID is returned.
    for (MonitorInfo *monitor : _monitorsInfo) {
        if (monitor->monitorIndex == displayId)
            return monitor;
    }
    return nullptr;
}

void DisplayMultipleMonitorAndOrDevicesPageModel::onDisplaySelected(int displayId)
{
    // The ID is stored even when no display has it, so onPageShown and onMatchDisplay pass it
    // again later.
    _selectedDisplayId = displayId;
    const MonitorInfo *monitor = findDisplay(displayId);
    if (!monitor) {
        if (_logger)
            _logger->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Selected Monitor could not be found in MonitorInfo list"));
        return;
    }
    initDisplayBranchData(*monitor);
    // Page numbers are counted again before the view is told which picture to show for the
    // display's type.
    emit sgRecalculatePageNumbers();
    emit sgSetDeviceTypePixmap(monitor->monitorType);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::initDisplayBranchData(const MonitorInfo &monitor)
{
    _branchData.deviceName = monitor.monitorDisplayName;
    // The window position model maps the monitorDisplayName to the index of a monitor.
    _branchData.setMonitorIndex(
        _windowPositionModel.getSelectedMonitorIndex(_branchData.deviceName));
    QString name = _branchData.deviceName;
    if (_branchData.monitorType == PROJECTOR)
        name.replace(QStringLiteral("Display"), QStringLiteral("Projector"));
    // The white point and the file extension go in apart from the name, as the text that follows
    // it.
    name = ProfileFileUtility::fittedFileName(
        name, QLatin1Char('_') + WHITE_POINT_D65 + ProfileFileUtility::getProfileFileExtension());
    _branchData.profileName = name;
    _branchData.profilePath = ProfileFileUtility::profileFilePath(name);
    // A projector run keeps its type whichever display is chosen; otherwise the type follows the
    // display.
    if (_branchData.monitorType != PROJECTOR)
        _branchData.monitorType = monitor.monitorType;
}

void DisplayMultipleMonitorAndOrDevicesPageModel::onPageShown(PageAction)
{
    // Back here the run measures no display: whichever it changed is the user's again now, not
    // when the next display's measuring starts.
    if (_originals)
        _originals->restoreAll();
    // Cleared on every showing of the page.
    _branchData.recalibrate = false;
    if (_firstShowing) {
        _firstShowing = false;
        // The view builds its entries from this and, through its click handling, calls
        // onDisplaySelected back.
        emit sgMonitorInfo(_monitorsInfo);
    } else if (_branchData.monitorIndex() < 0 && _selectedDisplayId >= 0) {
        // The menu page reset the run since this page last showed; the entry still checked in
        // the view is chosen again.
        onDisplaySelected(_selectedDisplayId);
    }
    // Run on every showing, since the workflow and the chosen display may have changed since the
    // last one.
    checkForMatchableDisplays();
}

void DisplayMultipleMonitorAndOrDevicesPageModel::checkForMatchableDisplays()
{
    QStringList names;
    // In the projector workflow, or with no wrapper, the empty list is still sent, and the view
    // hides its match controls.
    if (!isProjectorWorkflow() && _monitorWrapper) {
        // Goes through the branch data's list, which holds this model's records unless another
        // page has replaced them.
        for (const MonitorInfo *monitor : qAsConst(_branchData.monitorsInfo)) {
            const QString path = _monitorWrapper->getActiveDisplayProfileForIndex(
                monitor->monitorIndex, monitor->monitorDisplayName);
            if (_monitorWrapper->isVarnexProfile(path)
                && _monitorWrapper->isCreatedByTintoroDisplay(
                    monitor->monitorIndex, monitor->monitorDisplayName))
                names << monitor->monitorDisplayName;
        }
    }
    emit sgMatchableDisplays(names);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::onPreviousPageClicked()
{
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::onNextPageClicked()
{
    if (_logger)
        _logger->write(QStringLiteral(
            "Inside DisplayMultipleMonitorAndOrDevicesPageModel::onNextPageClicked()"));
    // Both flags are cleared before the page is left.
    _branchData.marskFlag1 = false;
    _branchData.marskFlag2 = false;
    if (_logger)
        _logger->write(QStringLiteral("Before DisplayMultipleMonitorAndOrDevicesPageModel::"
                                      "setWindowPosition() for devieName %1")
                           .arg(_branchData.deviceName));
    // The window is placed for the chosen device name before the page completes.
    _windowPositionModel.setWindowPosition(_branchData.deviceName);
    emit sgPageCompleted(PageActionNext);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::onMatchDisplay(QString monitorDisplayName)
{
    if (monitorDisplayName.isEmpty()) {
        // Matching off: the run is reset and the stored display chosen again, which fills the
        // name, index and profile fields that the reset cleared.
        _branchData.reset();
        onDisplaySelected(_selectedDisplayId);
        _branchData.settingsShown = true;
        _branchData.ambientMeasured = false;
        emit sgRecalculatePageNumbers();
        return;
    }

    int targetIndex = -1;
    // Looked up by name in the branch data's list; the first display with that name wins, and its
    // list position, not its monitorIndex, is what the wrapper gets.
    for (int i = 0; i < _branchData.monitorsInfo.size(); ++i) {
        if (_branchData.monitorsInfo.at(i)->monitorDisplayName == monitorDisplayName) {
            targetIndex = i;
            break;
        }
    }
    // When there is no such name, no wrapper, or the wrapper fails to update, the run is marked
    // unmatched and the view gets empty values.
    if (targetIndex >= 0 && _monitorWrapper
        && _monitorWrapper->updateFromMatchTargetProfile(targetIndex, _branchData)) {
        emit sgMatchInfoWhitePoint(matchedWhitePointText());
        emit sgMatchInfoMeasuredAmbient(_branchData.ambientLux);
        emit sgMatchInfoTargetLuminance(
            _branchData.isNativeLuminance() ? -1.0 : _branchData.targetLuminance());
        emit sgMatchInfoCorvelle(_branchData.doFlareCorrection());
        emit sgMatchInfoAmbientMonitoring(_branchData.printSimulation());
        // The profile name is built again from the settings that were just matched.
        _branchData.profileName = ProfileFileUtility::profileFileName(_branchData);
        _branchData.profilePath = ProfileFileUtility::profileFilePath(_branchData.profileName);
        _branchData.settingsShown = false;
        // Ambient light counts as measured only when the lux is above 0.
        _branchData.ambientMeasured = _branchData.ambientLux > 0.0;
        _branchData.displayMatched = true;
    } else {
        _branchData.displayMatched = false;
        emitEmptyMatchInfo();
    }
    emit sgRecalculatePageNumbers();
}

QString DisplayMultipleMonitorAndOrDevicesPageModel::matchedWhitePointText() const
{
    // value is filled only when whitePointValue returns true.
    PatchMeasurementData value;
    const bool hasValue = _branchData.whitePointValue(value);
    const WhitePoint whitePoint = _branchData.whitePoint();
    // Example: XYZ values of 95.04, 100 and 108.88 give "95, 100, 108 (XYZ)", as each is cut to an
    // int.
    if (whitePoint == WhitePointXYZ && hasValue && value.isXYZDataAvailable())
        return QStringLiteral("%1, %2, %3 (XYZ)")
            .arg(int(value.xyz[0]))
            .arg(int(value.xyz[1]))
            .arg(int(value.xyz[2]));
    if (whitePoint == WhitePointYxy && hasValue && value.isYxyValueAvailable())
        return QString::number(value.yxy[1], 'g', 6);
    // Any other white point, or one with no measured value, is shown by its name.
    return DisplayUtility::convertWhitePointToQString(whitePoint);
}

void DisplayMultipleMonitorAndOrDevicesPageModel::emitEmptyMatchInfo()
{
    emit sgMatchInfoWhitePoint(QString());
    emit sgMatchInfoAmbientMonitoring(false);
    emit sgMatchInfoCorvelle(false);
    emit sgMatchInfoMeasuredAmbient(0.0);
    // Sent as 0.0, not -1, so the view shows "0 cd/m²" rather than "Native".
    emit sgMatchInfoTargetLuminance(0.0);
}
