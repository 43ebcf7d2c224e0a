#include "BaseWizardLauncherFactory.h"

#include "BaseWizardPageModel.h"
#include "BranchSelectorPageModel.h"
#include "BranchSelectorPageView.h"
#include "BroltSettings.h"
#include "ColorTransform.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DeviceProfileStatusCalculator.h"
#include "DisplayBranchData.h"
#include "DisplayProfileManager.h"
#include "DisplayRunServices.h"
#include "DisplayUtility.h"
#include "KeloD3MeasureThread.h"
#include "KeloD3PatchesMeasurementModel.h"
#include "Logger.h"
#include "MeasurementLogger.h"
#include "ProfileCreateThread.h"
#include "ProfileSDKWrapper.h"
#include "ProfileUtility.h"
#include "QtWrapper.h"
#include "Utilities.h"
#include "WindowPositionModel.h"
#include "WizardPageLauncher.h"

DisplayCalibrationSettingsPageModel *BaseWizardLauncherFactory::_displayCalibrationSettingsPageModel
    = nullptr;

BaseWizardLauncherFactory::BaseWizardLauncherFactory(
    const BaseWizardPageComponentAreas &areas, IBroltDriver *instrument)
    : QObject(nullptr)
    , _areas(areas)
    , _instrument(instrument)
{ }

BaseWizardLauncherFactory::~BaseWizardLauncherFactory()
{
    // The pages go before the factory (their controller is ended first); what they used goes
    // now, users before what they use.
    _services.reset();
    delete dynamic_cast<QObject *>(_profileCreateThread);
    _profileCreateThread = nullptr;
    delete dynamic_cast<QObject *>(_measureThread);
    _measureThread = nullptr;
    _profileUtility.reset();
    _profileWrapper.reset();
    _recordManager.reset();
}

void BaseWizardLauncherFactory::renewServicesIfUsed()
{
    if (_services && _servicesInUse) {
        // The tree built from these services may still be on the call stack: they end with it.
        if (_servicesTree)
            _services.release()->setParent(_servicesTree);
        else
            _services.reset();
        _servicesTree.clear();
        _servicesInUse = false;
    }
    if (!_services)
        _services.reset(new DisplayRunServices);
}

void BaseWizardLauncherFactory::handServicesTo(QObject *treeRoot)
{
    _servicesTree = treeRoot;
    _servicesInUse = true;
}

void BaseWizardLauncherFactory::initSharedObjects()
{
    // The singletons stay where they are: other code, and the logger registry, hold them too.
    _utilities = Utilities::getInstance();
    if (!_profileWrapper) {
        _settings = BroltSettings::getInstance();
        _measurementLogger = MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY);
        _recordManager.reset(new DeviceProfileRecordManager(new DeviceProfileRecordWriter));
        _profileWrapper.reset(new ProfileSDKWrapper(_measurementLogger, _utilities));
        _profileUtility.reset(
            new ProfileUtility(_profileWrapper.get(), _measurementLogger, _settings, _utilities));
        if (_instrument)
            _measureThread = new KeloD3MeasureThread(*_instrument, this);
        _profileCreateThread = new ProfileCreateThread(_profileUtility.get(), this);
    }
    renewServicesIfUsed();
    _services->windowPosition.reset();
    _services->colorTransform.reset(new ColorTransform);
    _services->qtWrapper.reset(new QtWrapper);
    _services->windowPosition.reset(new WindowPositionModel(*_services->qtWrapper));
}

void BaseWizardLauncherFactory::initDisplayObjects(DisplayBranchData &data)
{
    initSharedObjects();
    DisplayRunServices &run = *_services;
    run.statusCalculator.reset();
    run.patchMeasurement.reset();
    run.profileManager.reset();
    run.displayUtility.reset(new DisplayUtility(*_profileUtility, run.windowPosition.get()));
    run.profileManager.reset(
        new DisplayProfileManager(*run.displayUtility, _profileWrapper.get(), _measurementLogger));
    run.patchMeasurement.reset(new KeloD3PatchesMeasurementModel(data, _recordManager.get(),
        _instrument, run.colorTransform.get(), _measurementLogger, _utilities));
    run.statusCalculator.reset(new DeviceProfileStatusCalculator);
}

WizardPageLauncher *BaseWizardLauncherFactory::createBranchSelectorRoot(BaseWizardBranchData &data)
{
    auto *model = new BranchSelectorPageModel(data, true);
    auto *view = new BranchSelectorPageView(_areas, model);
    return new WizardPageLauncher(model, view, data);
}

BaseWizardPageModel *BaseWizardLauncherFactory::makeParentModel(DisplayBranchData &data)
{
    return new BaseWizardPageModel(data);
}

void BaseWizardLauncherFactory::adoptParentModel(
    WizardPageLauncher *launcher, BaseWizardPageModel *parentModel)
{
    // Ended by the launcher's QObject part, after the launcher destroyed its page.
    parentModel->setParent(launcher);
}

IColorTransform *BaseWizardLauncherFactory::colorTransform() const
{
    return _services ? _services->colorTransform.get() : nullptr;
}

QtWrapper *BaseWizardLauncherFactory::qtWrapper() const
{
    return _services ? _services->qtWrapper.get() : nullptr;
}

IWindowPositionModel *BaseWizardLauncherFactory::windowPosition() const
{
    return _services ? _services->windowPosition.get() : nullptr;
}

DisplayUtility *BaseWizardLauncherFactory::displayUtility() const
{
    return _services ? _services->displayUtility.get() : nullptr;
}

IDisplayProfileManager *BaseWizardLauncherFactory::profileManager() const
{
    return _services ? _services->profileManager.get() : nullptr;
}

IPatchesMeasurementModel *BaseWizardLauncherFactory::patchMeasurement() const
{
    return _services ? _services->patchMeasurement.get() : nullptr;
}

IDeviceProfileStatusCalculator *BaseWizardLauncherFactory::statusCalculator() const
{
    return _services ? _services->statusCalculator.get() : nullptr;
}
