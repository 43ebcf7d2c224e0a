/*
 * Declares the interface that starts one branch of the wizard: the printer, the display, both
 * together, or the display with a menu. Each call takes the branch data by non-const reference.
 */
#pragma once

class DisplayBranchData;
class PrinterBranchData;

// Runs one branch of the wizard at a time.
class IWizardController
{
public:
    virtual ~IWizardController() = default;
    virtual void startPrinterBranch(PrinterBranchData &printerData) = 0;
    virtual void startDisplayBranch(DisplayBranchData &displayData) = 0;
    virtual void startDisplayAndPrinterBranch(
        DisplayBranchData &displayData, PrinterBranchData &printerData)
        = 0;
    virtual void startDisplayBranchWithMenu(DisplayBranchData &displayData) = 0;
};
