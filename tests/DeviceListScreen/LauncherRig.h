#pragma once

#include "BaseLauncherPresenter.h"
#include "BaseWizardPageModel.h"
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "MeasurementLogger.h"
#include "MonitorCalibrationLauncherModel.h"
#include "MonitorCalibrationLauncherView.h"
#include "ProfileSDKWrapper.h"
#include "ProfileUtility.h"
#include "Utilities.h"
#include "WizardControllerFactory.h"

#include <memory>

// The launcher as start-up builds it, without an instrument: branch data, controller factory,
// launcher model, main window and presenter.
struct LauncherRig
{
    Utilities *utilities = Utilities::getInstance();
    BroltSettings *settings = BroltSettings::getInstance();
    MeasurementLogger *log = MeasurementLogger::getInstance(QStringLiteral("Misc.txt"));
    ProfileSDKWrapper profileWrapper {log, utilities};
    ProfileUtility profileUtility {&profileWrapper, log, settings, utilities};
    DeviceProfileRecordManager recordManager {new DeviceProfileRecordWriter};
    DisplayBranchData displayData {settings, utilities};
    std::unique_ptr<WizardControllerFactory> controllerFactory {new WizardControllerFactory};
    BaseWizardPageModel parentModel {displayData};
    MonitorCalibrationLauncherModel launcherModel {&parentModel, controllerFactory.get(),
        displayData, settings, recordManager, *utilities, profileUtility, profileUtility, nullptr,
        true};
    MonitorCalibrationLauncherView window {nullptr, *utilities, settings, &launcherModel};
    BaseLauncherPresenter presenter;

    void start()
    {
        presenter.setModelView(&launcherModel, &window);
        window.show();
    }

    ~LauncherRig()
    {
        // As at shut-down: the controller's pages before the factory's services.
        launcherModel.deleteController();
        controllerFactory.reset();
    }
};
