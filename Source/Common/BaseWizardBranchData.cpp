/*
 * Defines the virtual destructor and reset(), which returns per-run fields to their defaults:
 * counters to -1, texts to empty, and the branch to inactive.
 */
#include "BaseWizardBranchData.h"

BaseWizardBranchData::~BaseWizardBranchData() = default;

void BaseWizardBranchData::reset()
{
    isBranchActive = false;
    currentStep = -1;
    stepCount = -1;
    reminder = -1;
    deviceName = QStringLiteral("");
    profileName = QStringLiteral("");
    profilePath = QStringLiteral("");
    profileNote = QStringLiteral("");
}
