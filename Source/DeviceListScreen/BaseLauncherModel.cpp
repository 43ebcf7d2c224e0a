/*
 * Holds the one wizard controller a run uses and starts the branch again each time it ends.
 * startWizardBranch drops any earlier controller, builds a new one through the factory and, when
 * it is a WizardController, routes its completed and home signals to slots. Those slots ask for
 * the reload page and call the subclass's startBranch once more.
 */
#include "BaseLauncherModel.h"

#include "IWizardController.h"
#include "IWizardControllerFactory.h"
#include "WizardController.h"

BaseLauncherModel::BaseLauncherModel(IWizardPageModel *parentModel,
    IWizardControllerFactory *controllerFactory, BaseWizardBranchData &branchData,
    IBroltSettings *settings, IDeviceProfileRecordManager &recordManager, IUtilities &utilities,
    IProfileTargetGeneration &targetGeneration, IProfileDataExtraction &dataExtraction,
    IBroltDriver *driver)
    : _parentModel(parentModel)
    , _controllerFactory(controllerFactory)
    , _branchData(branchData)
    , _settings(settings)
    , _recordManager(recordManager)
    , _utilities(utilities)
    , _targetGeneration(targetGeneration)
    , _dataExtraction(dataExtraction)
    , _driver(driver)
{ }

BaseLauncherModel::~BaseLauncherModel() = default;

BaseWizardBranchData *BaseLauncherModel::getBranchData()
{
    return &_branchData;
}

void BaseLauncherModel::deleteController()
{
    _controller.reset();
}

void BaseLauncherModel::startWizardBranch(BaseWizardPageComponentAreas areas)
{
    // The old controller and its connections go first; with no factory the model is left with no
    // controller and no branch starts.
    _controller.reset();
    if (!_controllerFactory)
        return;
    _controller.reset(_controllerFactory->buildWizardController(areas, _driver));
    // Only a concrete WizardController has the end signals; any other IWizardController is still
    // started, but its end starts nothing here.
    if (auto *controller = dynamic_cast<WizardController *>(_controller.get())) {
        // Direct connections: each slot, and so the next startBranch, runs inside the controller's
        // emit, before the emit returns.
        connect(controller, &WizardController::sgBranchCompleted, this,
            &BaseLauncherModel::onBranchCompleted, Qt::DirectConnection);
        connect(controller, &WizardController::sgBranchHome, this, &BaseLauncherModel::onBranchHome,
            Qt::DirectConnection);
    }
    startBranch();
}

void BaseLauncherModel::onBranchCompleted(WizardBranch)
{
    emit sgShowReloadPage();
    startBranch();
}

void BaseLauncherModel::onBranchHome(WizardBranch)
{
    emit sgShowReloadPage();
    startBranch();
}
