/*
 * Builds the display program's main window on BaseLauncherView, adding only its translatable
 * window title.
 */
#include "MonitorCalibrationLauncherView.h"

#include "MonitorCalibrationLauncherModel.h"

MonitorCalibrationLauncherView::MonitorCalibrationLauncherView(IBroltDriver *driver,
    IUtilities &utilities, IBroltSettings *settings, MonitorCalibrationLauncherModel *launcherModel,
    QWidget *parent)
    : BaseLauncherView(driver, utilities, settings, launcherModel, parent)
{
    setWindowTitle(tr("Devurod Av Ezudozo & Dazadovav"));
}
