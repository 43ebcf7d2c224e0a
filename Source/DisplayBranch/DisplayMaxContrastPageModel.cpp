/*
 * Model for the maximum-contrast page. It shows the page only when the pre-calibration pages
 * apply, the clip test has not passed and the device is ready. It records the user's answer about
 * contrast control in the shared branch data. Navigation only emits sgPageCompleted.
 */
#include "DisplayMaxContrastPageModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageSupport.h"

DisplayMaxContrastPageModel::DisplayMaxContrastPageModel(
    DisplayBranchData &branchData, IBroltSettings *settings, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , settings(settings)
{ }

bool DisplayMaxContrastPageModel::shouldShowPage(PageAction)
{
    return MeasuringPageSupport::preCalPagesApply(branchData, settings)
        && !branchData.clipTestPassed && branchData.deviceReady;
}

void DisplayMaxContrastPageModel::setContrastAvailable(bool available)
{
    // Holds false when the user reports that the display has no contrast control.
    branchData.contrastAvailable = available;
}

int DisplayMaxContrastPageModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

MonitorType DisplayMaxContrastPageModel::getMonitorType() const
{
    return branchData.monitorType;
}

void DisplayMaxContrastPageModel::onPageShown(PageAction) { }

void DisplayMaxContrastPageModel::onPageShown()
{
    onPageShown(PageActionNext);
}

void DisplayMaxContrastPageModel::onPreviousPageClicked()
{
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMaxContrastPageModel::onNextPageClicked()
{
    emit sgPageCompleted(PageActionNext);
}
