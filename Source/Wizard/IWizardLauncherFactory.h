#pragma once

class DisplayBranchData;
class IWizardPageLauncher;
class PrinterBranchData;

// Builds the page trees of the branches; each call returns the root of a new tree, which the
// caller owns.
class IWizardLauncherFactory
{
public:
    virtual ~IWizardLauncherFactory() = default;
    virtual IWizardPageLauncher *buildPrinterAndDisplayBranchLaunchers(
        PrinterBranchData &printerData, DisplayBranchData &displayData)
        = 0;
    virtual IWizardPageLauncher *buildPrinterBranchLaunchers(PrinterBranchData &printerData) = 0;
    virtual IWizardPageLauncher *buildDisplayBranchLaunchers(DisplayBranchData &displayData) = 0;
    virtual IWizardPageLauncher *buildDisplayBranchWithMenuLaunchers(DisplayBranchData &displayData)
        = 0;
};
