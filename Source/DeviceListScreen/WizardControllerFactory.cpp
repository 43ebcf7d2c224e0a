/*
 * Gives each wizard controller a new launcher factory for the given page areas and instrument.
 * This object parents the launcher factory, and the caller owns the returned controller.
 */
#include "WizardControllerFactory.h"

#include "WizardController.h"
#include "WizardLauncherFactory.h"

WizardControllerFactory::WizardControllerFactory()
    : QObject(nullptr)
{ }

WizardControllerFactory::~WizardControllerFactory() = default;

IWizardController *WizardControllerFactory::buildWizardController(
    BaseWizardPageComponentAreas &areas, IBroltDriver *driver)
{
    auto *launcherFactory = new WizardLauncherFactory(areas, driver);
    launcherFactory->setParent(this);
    return new WizardController(*launcherFactory);
}
