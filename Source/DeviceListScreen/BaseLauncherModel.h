/*
 * Declares the base of the launcher models. It keeps the services a branch needs and owns the
 * current wizard controller through a unique_ptr. Subclasses supply startBranch, which the base
 * calls on the first start and after every completed or home branch.
 */
#pragma once

#include "IBaseLauncherModel.h"
#include "WizardTypes.h"

#include <QObject>

#include <memory>

class BaseWizardBranchData;
class IBroltDriver;
class IBroltSettings;
class IDeviceProfileRecordManager;
class IProfileDataExtraction;
class IProfileTargetGeneration;
class IUtilities;
class IWizardController;
class IWizardControllerFactory;
class IWizardPageModel;

// Owns the wizard controller of the run and starts the branch again whenever it ends.
class BaseLauncherModel : public QObject, public IBaseLauncherModel
{
    Q_OBJECT
public:
    BaseLauncherModel(IWizardPageModel *parentModel, IWizardControllerFactory *controllerFactory,
        BaseWizardBranchData &branchData, IBroltSettings *settings,
        IDeviceProfileRecordManager &recordManager, IUtilities &utilities,
        IProfileTargetGeneration &targetGeneration, IProfileDataExtraction &dataExtraction,
        IBroltDriver *driver);
    ~BaseLauncherModel() override;

    virtual BaseWizardBranchData *getBranchData();
    void startWizardBranch(BaseWizardPageComponentAreas areas) override;
    // Called once after each controller is built and once after each branch end; the base ignores
    // the bool it returns.
    virtual bool startBranch() = 0;

    // Borrowed pointer, null before the first start, without a factory, or after deleteController.
    IWizardController *controller() const { return _controller.get(); }
    // The controller's pages use services of the controller factory: shut-down ends the
    // controller before that factory.
    void deleteController();

signals:
    // Emitted just before a branch starts again, whether it was completed or left for home.
    void sgShowReloadPage();

public slots:
    void onBranchCompleted(WizardBranch wizardBranch);
    void onBranchHome(WizardBranch wizardBranch);

protected:
    IWizardPageModel *_parentModel;
    IWizardControllerFactory *_controllerFactory;
    // References, so the objects passed in must outlive the model.
    BaseWizardBranchData &_branchData;
    IBroltSettings *_settings;
    IDeviceProfileRecordManager &_recordManager;
    IUtilities &_utilities;
    // Sole owner of the controller: each reset destroys the one before, together with its
    // connections to this model.
    std::unique_ptr<IWizardController> _controller;
    IProfileTargetGeneration &_targetGeneration;
    IProfileDataExtraction &_dataExtraction;
    IBroltDriver *_driver;
};
