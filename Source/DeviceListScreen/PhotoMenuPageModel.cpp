/*
 * The menu page model. Its display and projector slots reset both branch data objects, load demo
 * measurements when the no-device setting asks for them, mark display as the only included branch,
 * and complete the page forward. Arriving back from the following page completes it instead, which
 * ends the run. The printer branch data is owned here and is only reset and marked excluded.
 */
#include "PhotoMenuPageModel.h"

#include "BroltSettings.h"
#include "DisplayBranchData.h"
#include "DisplayProfileWrapper.h"
#include "IProfileDataExtraction.h"
#include "IUtilities.h"
#include "PatchInfo.h"
#include "PrinterBranchData.h"
#include "SystemPaths.h"

#include <QDebug>

// Appended directly to the resource folder path; no separator is added there.
const QString PhotoMenuPageModel::FIRST_TARGET_FILE = QStringLiteral("//FirstTargetForDisplay.txt");
const QString PhotoMenuPageModel::FIRST_MEASUREMENTS_FILE
    = QStringLiteral("//FirstMeasurementsForDisplay.txt");
const QString PhotoMenuPageModel::SECOND_TARGET_FILE
    = QStringLiteral("//SecondTargetForDisplay.txt");
const QString PhotoMenuPageModel::SECOND_MEASUREMENTS_FILE
    = QStringLiteral("//SecondMeasurementsForDisplay.txt");

PhotoMenuPageModel::PhotoMenuPageModel(
    DisplayBranchData &displayData, IProfileDataExtraction *dataExtraction, IUtilities *utilities)
    : QObject(nullptr)
    , _printerData(new PrinterBranchData)
    , _displayData(displayData)
    , _dataExtraction(dataExtraction)
    , _utilities(utilities)
{ }

// Defined here, where PrinterBranchData is complete, so the unique_ptr can delete it.
PhotoMenuPageModel::~PhotoMenuPageModel() = default;

bool PhotoMenuPageModel::shouldShowPage(PageAction)
{
    // The menu is never skipped, in either direction.
    return true;
}

// Any other arrival leaves the page waiting for the user's choice.
void PhotoMenuPageModel::onPageShown(PageAction pageAction)
{
    // Coming back from the first display page ends the run: the launcher starts a fresh one.
    if (pageAction == PageActionPrevious)
        emit sgPageCompleted(PageActionComplete);
}

void PhotoMenuPageModel::onPreviousPageClicked()
{
    emit sgPageCompleted(PageActionPrevious);
}

void PhotoMenuPageModel::onNextPageClicked()
{
    emit sgPageCompleted(PageActionNext);
}

void PhotoMenuPageModel::onPrinterBranch() { }

void PhotoMenuPageModel::onDisplayAndPrinterBranch() { }

void PhotoMenuPageModel::onVelmora() { }

void PhotoMenuPageModel::onFernwickCllicked() { }

void PhotoMenuPageModel::onDisplayBranch()
{
    startDisplayRun(LCD);
}

void PhotoMenuPageModel::onDisplayProjectorBranch()
{
    startDisplayRun(PROJECTOR);
}

void PhotoMenuPageModel::startDisplayRun(MonitorType monitorType)
{
    // Both resets come first, so nothing from an earlier run survives and the demo data lands in
    // fresh display data.
    _printerData->reset();
    _displayData.reset();
    if (BroltSettings::getInstance()->isNoDeviceIgnored())
        loadDemoPatches();
    // Set after the reset, which would otherwise clear it.
    _displayData.monitorType = monitorType;
    // Without utilities, no device type is announced, but the run still starts.
    if (_utilities)
        emit sgDeviceTypeSelected(_utilities->getAppFlavor(), monitorType);
    _printerData->isIncluded = false;
    _displayData.isIncluded = true;
    _displayData.isFirstBranch = true;
    _displayData.isLastBranch = true;
    // Emitted last, once the branch data is complete for the next page.
    emit sgPageCompleted(PageActionNext);
}

void PhotoMenuPageModel::loadDemoPatches()
{
    // Without extraction, the display data stays without demo measurements.
    if (!_dataExtraction)
        return;
    const QString folder = SystemPaths::resourceFolder();
    const QString pairs[][2] = {{FIRST_TARGET_FILE, FIRST_MEASUREMENTS_FILE},
        {SECOND_TARGET_FILE, SECOND_MEASUREMENTS_FILE}};
    // Each pair is passed to the profile wrapper separately, first pair before second.
    for (const auto &pair : pairs) {
        const QString targetPath = folder + pair[0];
        qDebug() << "Loading demo patches from" << targetPath;
        QList<PatchInfo> patches = _dataExtraction->getInkPatchesFromFile(targetPath, true);
        const QString measurementPath = folder + pair[1];
        qDebug() << "Loading demo patches from" << measurementPath;
        const QList<PatchMeasurementData> readings
            = _dataExtraction->getMeasuredPatchesFromFile(measurementPath, true);
        // Pairs by index up to the shorter list: with 10 patches and 8 readings, patches 8 and 9
        // keep no measured colour.
        for (int i = 0; i < patches.size() && i < readings.size(); ++i)
            patches[i].setMeasuredColor(readings.at(i));
        DisplayProfileWrapper::setDisplayMeasurements(_displayData.getDisplayProfileObject(),
            _displayData.getCxfIORef(), _displayData.getProfileParamsRef(), patches);
    }
}
