/*
 * Builds the launcher's object graph on the simulated instrument. Members are initialised in
 * declaration order, so each one can take those declared above it. The constructor then
 * initialises the driver with the supported device. start() connects the presenter to the launcher
 * model and window and shows the window. The destructor removes the model's controller before the
 * controller factory.
 */
#pragma once

#include "BaseLauncherPresenter.h"
#include "BaseWizardPageModel.h"
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "KeloD3Driver.h"
#include "KeloD3SDKWrapper.h"
#include "MeasurementLogger.h"
#include "MonitorCalibrationLauncherModel.h"
#include "MonitorCalibrationLauncherView.h"
#include "ProfileSDKWrapper.h"
#include "ProfileUtility.h"
#include "Utilities.h"
#include "WizardControllerFactory.h"

#include <memory>

// The launcher as start-up builds it on the simulated instrument: branch data, driver,
// controller factory, launcher model, main window and presenter.
struct LauncherRig
{
    Utilities *utilities = Utilities::getInstance();
    BroltSettings *settings = BroltSettings::getInstance();
    MeasurementLogger *log = MeasurementLogger::getInstance(QStringLiteral("Misc.txt"));
    ProfileSDKWrapper profileWrapper {log, utilities};
    ProfileUtility profileUtility {&profileWrapper, log, settings, utilities};
    DeviceProfileRecordManager recordManager {new DeviceProfileRecordWriter};
    DisplayBranchData displayData {settings, utilities};
    std::unique_ptr<KeloD3Driver> driver {
        new KeloD3Driver(new KeloD3SDKWrapper(settings, *utilities, &displayData))};
    std::unique_ptr<WizardControllerFactory> controllerFactory {new WizardControllerFactory};
    BaseWizardPageModel parentModel {displayData};
    // Declared after parentModel, controllerFactory, displayData and driver, so each of these
    // exists when it is built. The same profileUtility object is passed for two parameters.
    MonitorCalibrationLauncherModel launcherModel {&parentModel, controllerFactory.get(),
        displayData, settings, recordManager, *utilities, profileUtility, profileUtility,
        driver.get(), true};
    MonitorCalibrationLauncherView window {driver.get(), *utilities, settings, &launcherModel};
    BaseLauncherPresenter presenter;

    // The body runs after every member initialiser, so the driver is initialised only after the
    // model and window already hold its pointer.
    LauncherRig() { driver->initializeDriver(utilities->getDeviceSupported()); }

    void start()
    {
        // The presenter is connected only here, so a rig can be built and inspected before
        // anything is wired or shown.
        presenter.setModelView(&launcherModel, &window);
        window.show();
    }

    ~LauncherRig()
    {
        // As at shut-down: the controller's pages before the factory's services.
        launcherModel.deleteController();
        // Without this reset the factory would be destroyed after the window and launcher model,
        // because members declared earlier are destroyed later.
        controllerFactory.reset();
    }
};
