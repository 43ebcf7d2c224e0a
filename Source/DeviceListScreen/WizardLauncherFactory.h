/*
 * Declares the factory that fills the launcher-factory interface for this display-only program,
 * using the base factory's page areas, instrument and services. The four interface builders are
 * the entry points. The public create methods each build one page and can be called on their own,
 * while the ordered page list and the angle finder without its second pass stay private.
 */
#pragma once

#include "BaseWizardLauncherFactory.h"
#include "IWizardLauncherFactory.h"

// Arranges the display pages into the display tree and the display-with-menu tree.
class WizardLauncherFactory : public BaseWizardLauncherFactory, public IWizardLauncherFactory
{
    Q_OBJECT
public:
    WizardLauncherFactory(const BaseWizardPageComponentAreas &areas, IBroltDriver *instrument);
    ~WizardLauncherFactory() override;

    // This system has no printer pages.
    IWizardPageLauncher *buildPrinterAndDisplayBranchLaunchers(
        PrinterBranchData &printerData, DisplayBranchData &displayData) override;
    IWizardPageLauncher *buildPrinterBranchLaunchers(PrinterBranchData &printerData) override;
    IWizardPageLauncher *buildDisplayBranchLaunchers(DisplayBranchData &data) override;
    IWizardPageLauncher *buildDisplayBranchWithMenuLaunchers(DisplayBranchData &data) override;

    WizardPageLauncher *createPhotoMenuPageRoot(DisplayBranchData &data);
    // The flag becomes secondFlag in the page model's configuration. The display tree always
    // passes false.
    WizardPageLauncher *createProjectorAngleFinder(DisplayBranchData &data, bool flag);

    WizardPageLauncher *createDisplayDDCPage(DisplayBranchData &data);

private:
    WizardPageLauncher *createProjectorAngleFinderPage(DisplayBranchData &data);
    WizardPageLauncher *buildDisplayBranchLaunchersImpl(DisplayBranchData &data);
};
