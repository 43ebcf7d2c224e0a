/*
 * Holds the printer branch's choices and progress: printer type, paper, chart layout, the patch
 * lists of the first, second, optimization and spot charts, and flags for what has been printed,
 * validated and optimized. The member initializers give the same starting values that reset
 * assigns to these fields, and copies are member-wise.
 */
#pragma once

#include "BaseWizardBranchData.h"
#include "PatchInfo.h"

#include <QList>

// The printer branch's shared state.
class PrinterBranchData : public BaseWizardBranchData
{
public:
    static const int DEFAULT_PATCHES_PER_COLUMN = 10;

    PrinterBranchData();
    PrinterBranchData(const PrinterBranchData &other) = default;
    PrinterBranchData &operator=(const PrinterBranchData &other) = default;
    ~PrinterBranchData() override;

    // Keeps the spot colours.
    void reset() override;

    int printerType = 0;
    QString paperType;
    int patchesPerColumn = DEFAULT_PATCHES_PER_COLUMN;
    QList<PatchInfo> chartPatches;
    QList<PatchInfo> secondChartPatches;
    bool validationResult = false;
    bool firstChartPrinted = false;
    bool secondChartPrinted = false;
    bool performOptimization = true;
    bool spotMode = false;
    QList<PatchInfo> optimizationPatches;
    QList<PatchInfo> spotColours;
    bool lastFlag = false;
};
