/*
 * Builds the printer branch's state and returns it to its starting values on reset, leaving
 * spotColours untouched so they survive a restart of the branch.
 */
#include "PrinterBranchData.h"

#include <QCoreApplication>

PrinterBranchData::PrinterBranchData()
{
    reset();
}

PrinterBranchData::~PrinterBranchData() = default;

void PrinterBranchData::reset()
{
    // The base reset runs first so the branch name set next cannot be overwritten by it.
    BaseWizardBranchData::reset();
    branchName = QCoreApplication::translate("PrinterBranchData", "Profile My Printer");
    printerType = 0;
    paperType.clear();
    patchesPerColumn = DEFAULT_PATCHES_PER_COLUMN;
    chartPatches.clear();
    secondChartPatches.clear();
    optimizationPatches.clear();
    validationResult = false;
    firstChartPrinted = false;
    secondChartPrinted = false;
    performOptimization = true;
    spotMode = false;
    lastFlag = false;
}
