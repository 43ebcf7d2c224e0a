/*
 * Declares the display main window, which takes the display launcher model and otherwise forwards
 * its arguments to BaseLauncherView.
 */
#pragma once

#include "BaseLauncherView.h"

class MonitorCalibrationLauncherModel;

// The display program's main window.
class MonitorCalibrationLauncherView : public BaseLauncherView
{
    Q_OBJECT
public:
    MonitorCalibrationLauncherView(IBroltDriver *driver, IUtilities &utilities,
        IBroltSettings *settings, MonitorCalibrationLauncherModel *launcherModel,
        QWidget *parent = nullptr);
};
