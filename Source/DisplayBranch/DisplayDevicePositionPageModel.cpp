#include "DisplayDevicePositionPageModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageSupport.h"

#include <BroltDriver.h>
#include <DisplayOriginals.h>
#include <IDisplayProfileManager.h>
#include <IDisplayUtility.h>
#include <IUtilities.h>
#include <Logger.h>
#include <MeasuringProfile.h>

#include <QApplication>
#include <QWidget>

namespace {
Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}
} // namespace

DisplayDevicePositionPageModel::DisplayDevicePositionPageModel(DisplayBranchData &branchData,
    IDisplayUtility &displayUtility, IBroltDriver &driver, IDisplayProfileManager &profileManager,
    IUtilities *utilities, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , displayUtility(displayUtility)
    , profileManager(profileManager)
    , driver(driver)
    , utilities(utilities)
{ }

DisplayDevicePositionPageModel::~DisplayDevicePositionPageModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    driver.endMeasurementPhase();
}

int DisplayDevicePositionPageModel::monitorType() const
{
    return branchData.monitorType;
}

bool DisplayDevicePositionPageModel::shouldShowPage(PageAction pageAction)
{
    emit sgBranchDataChanged();
    const bool marsk
        = branchData.monitorType == LCD_MARSK || branchData.monitorType == LAPTOP_MARSK;
    if (marsk && pageAction == PageActionPrevious)
        return branchData.profileCreated;
    return true;
}

void DisplayDevicePositionPageModel::onPageShown(PageAction pageAction)
{
    const MeasurementDevice device = MeasuringPageSupport::measurementDevice(branchData);
    driver.setCalibrationMatrix(device);
    if (!driver.isDeviceReadyToMeasureEmissivePatch(device))
        driver.setDeviceToMeasureEmissivePatch(device);
    if (!driver.getReceiveInBackground())
        driver.doReceiveInBackground(true);

    // Whatever a stopped series, a built profile or a later page left in the video LUT goes.
    // A display that does not take it is put back as it was; Next tries again and says why.
    if (branchData.patchMeasurementInterrupted || branchData.patchMeasurementStarted
        || branchData.profileCreated || branchData.profileFailed || pageAction == PageActionPrevious
        || lutResetPending) {
        QString whatFailed;
        bool putBack = true;
        lutResetPending = !reachMeasuringState(whatFailed, putBack);
    }

    branchData.patchMeasurementStarted = false;
    branchData.patchMeasurementInterrupted = false;
    branchData.clipTestPassed = false;
    branchData.profileFailed = false;
    branchData.profileCreated = false;
    branchData.deviceReady = true;

    registerListeners();
    driver.beginMeasurementPhase();
    onDeviceState();
}

void DisplayDevicePositionPageModel::registerListeners()
{
    if (!connections.isEmpty())
        return;
    if (auto source = dynamic_cast<BroltDriver *>(&driver))
        connections.append(connect(source, &BroltDriver::sgDeviceState, this,
            &DisplayDevicePositionPageModel::onDeviceState));
    if (qApp)
        connections.append(connect(qApp, &QApplication::focusChanged, this,
            &DisplayDevicePositionPageModel::onFocusChanged));
}

void DisplayDevicePositionPageModel::unregisterListeners()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DisplayDevicePositionPageModel::onDeviceState()
{
    const MeasurementDevice device = MeasuringPageSupport::measurementDevice(branchData);
    if (!driver.isDeviceConnected(device)) {
        driver.endWrongPosition();
        emit sgNoDevice();
        return;
    }
    if (!driver.isDeviceInReflAndEmissiveMode(device)) {
        driver.beginWrongPosition();
        emit sgWrongMode();
        return;
    }
    if (!driver.isDeviceReadyToMeasureEmissivePatch(device))
        driver.setDeviceToMeasureEmissivePatch(device);
    driver.endWrongPosition();
    emit sgReady();
}

void DisplayDevicePositionPageModel::checkDevice()
{
    checkAndSetDeviceMode();
}

void DisplayDevicePositionPageModel::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!old && now)
        checkAndSetDeviceMode();
}

void DisplayDevicePositionPageModel::checkAndSetDeviceMode()
{
    const MeasurementDevice device = MeasuringPageSupport::measurementDevice(branchData);
    if (!driver.isDeviceConnected(device)) {
        emit sgNoDevice();
        return;
    }
    const bool inPosition = branchData.monitorType == PROJECTOR
        ? driver.isDeviceInEmissiveOnlyMode(device)
        : driver.isDeviceInReflAndEmissiveMode(device);
    if (!inPosition) {
        emit sgWrongMode();
        return;
    }
    if (!driver.isDeviceReadyToMeasureEmissivePatch(device))
        driver.setDeviceToMeasureEmissivePatch(device);
    driver.doReceiveInBackground(true);
    emit sgReady();
}

bool DisplayDevicePositionPageModel::keepOriginalProfile(QString &notRecorded)
{
    const int index = branchData.monitorIndex();
    const QString active = profileManager.GetActiveMonitorProfile(index);
    // The profile this page installs to measure, by this build or an earlier one, is not the
    // user's.
    const bool ownProfile = !active.isEmpty() && !MeasuringProfile::isMeasuringProfileFile(active);
    // The manager keeps each display's state once, when it is first touched; asked again (after
    // Back, another display or a reset run) it answers with what it kept then, never with the
    // linear profile this page installed.
    const bool kept = profileManager.saveOriginalProfileInfo(index);
    notRecorded = profileManager.originalNotRecorded();
    // Going on would lose the user's profile for good once the linear one is installed, or
    // leave the display changed with nothing to put it back after a crash.
    if (!kept && (ownProfile || !notRecorded.isEmpty())) {
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed saveOriginalProfileInfo() %1").arg(notRecorded));
        return false;
    }
    if (!ownProfile && !profileManager.isOriginalProfileStored())
        displayLog()->message(
            QStringLiteral("Display %1 has no profile of its own to keep as the original.")
                .arg(index));
    displayLog()->message(QStringLiteral("After call to saveOriginalProfileInfo"));
    branchData.originalProfilePath = profileManager.getOriginalProfileName();
    return true;
}

bool DisplayDevicePositionPageModel::reachMeasuringState(QString &whatFailed, bool &putBack)
{
    const int index = branchData.monitorIndex();
    displayLog()->message(QStringLiteral("Before call to resetLUT"));
    const bool reached = displayUtility.resetLUT(index, &whatFailed);
    displayLog()->message(QStringLiteral("After call to resetLUT"));
    putBack = true;
    if (reached)
        return true;
    // Half a measuring state measures through the user's curves: the display goes back to what
    // it had before the run, its own profile and curves.
    putBack = profileManager.restoreOriginalProfile(index, {});
    displayLog()->error(LOG_SOURCE_LOCATION,
        QStringLiteral("Display %1 did not reach its measuring state: %2 %3")
            .arg(QString::number(index), whatFailed,
                putBack ? QStringLiteral("It is back as it was.")
                        : QStringLiteral("It could not be put back as it was.")));
    return false;
}

void DisplayDevicePositionPageModel::onNextPageClicked()
{
    QString notRecorded;
    if (!keepOriginalProfile(notRecorded)) {
        emit sgOriginalProfileNotKept(notRecorded);
        return;
    }
    // Asked after the display is kept, which puts every other display back.
    const QStringList goingBack = originals ? originals->controlsGoingBack() : QStringList();
    // A put-back withdrawn before (Cancel, then Back) may still have a write on its way.
    const QStringList finishing = originals ? originals->controlsFinishingAWrite() : QStringList();
    if (goingBack.isEmpty() && finishing.isEmpty()) {
        goOnToMeasuring();
        return;
    }
    waitingForControls = true;
    if (!goingBack.isEmpty()) {
        displayLog()->message(
            QStringLiteral("The run waits for the monitor settings of %1 to go back.")
                .arg(goingBack.join(QStringLiteral(", "))));
        emit sgWaitingForMonitorSettings(goingBack);
    } else {
        waitForSettingToFinish(finishing);
    }
    originals->whenControlsBack(this, [this] {
        if (!waitingForControls)
            return;
        waitingForControls = false;
        emit sgMonitorSettingsWaitEnded();
        goOnToMeasuring();
    });
}

void DisplayDevicePositionPageModel::onCancelWaitingClicked()
{
    if (!waitingForControls || !originals)
        return;
    displayLog()->message(QStringLiteral(
        "The user goes on without the monitor settings: they go back when the run ends."));
    // Nothing more is written while the run measures. A write already on its way cannot be
    // called back: the wait ends once it has, whatever the monitor made of it.
    originals->withdrawControls();
    const QStringList finishing = originals->controlsFinishingAWrite();
    if (waitingForControls && !finishing.isEmpty())
        waitForSettingToFinish(finishing);
}

void DisplayDevicePositionPageModel::waitForSettingToFinish(const QStringList &displayNames)
{
    displayLog()->message(
        QStringLiteral("The run waits for the monitor of %1 to finish a setting already on its "
                       "way.")
            .arg(displayNames.join(QStringLiteral(", "))));
    emit sgWaitingForSettingToFinish(displayNames);
}

void DisplayDevicePositionPageModel::stopWaiting()
{
    waitingForControls = false;
}

void DisplayDevicePositionPageModel::goOnToMeasuring()
{
    // Whatever the later pages leave on the display, the next showing of this page resets.
    lutResetPending = true;
    QString whatFailed;
    bool putBack = true;
    if (!reachMeasuringState(whatFailed, putBack)) {
        emit sgMeasuringStateNotReached(whatFailed, putBack);
        return;
    }
    unregisterListeners();
    driver.endMeasurementPhase();

    if (utilities) {
        utilities->deactivateScreenSaver();
        utilities->saveAeroState();
        utilities->enableAero(false);
    }
    emit sgPageCompleted(PageActionNext);
}

void DisplayDevicePositionPageModel::onPreviousPageClicked()
{
    stopWaiting();
    unregisterListeners();
    driver.endMeasurementPhase();
    emit sgPageCompleted(PageActionPrevious);
}
