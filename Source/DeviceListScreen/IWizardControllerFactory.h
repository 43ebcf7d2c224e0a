#pragma once

class BaseWizardPageComponentAreas;
class IBroltDriver;
class IWizardController;

// The program's entry into the wizard framework: makes a controller with its own launcher
// factory. The caller owns the controller.
class IWizardControllerFactory
{
public:
    virtual ~IWizardControllerFactory() = default;
    virtual IWizardController *buildWizardController(
        BaseWizardPageComponentAreas &areas, IBroltDriver *driver)
        = 0;
};
