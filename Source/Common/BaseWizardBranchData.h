#pragma once

#include <QDateTime>
#include <QString>

// The state that every page of one branch shares.
class BaseWizardBranchData
{
public:
    BaseWizardBranchData() = default;
    BaseWizardBranchData(const BaseWizardBranchData &other) = default;
    BaseWizardBranchData &operator=(const BaseWizardBranchData &other) = default;
    virtual ~BaseWizardBranchData();

    // Clears the run's device, profile, steps and reminder; the title, the place in the run,
    // the profile date and the instrument stay.
    virtual void reset();

    // Identity: pages share one object by reference.
    bool operator==(const BaseWizardBranchData &other) const { return this == &other; }
    bool operator!=(const BaseWizardBranchData &other) const { return this != &other; }

    bool isIncluded = true;
    bool isBranchActive = false;
    bool isFirstBranch = false;
    bool isLastBranch = false;
    QString branchName;
    int currentStep = -1;
    int stepCount = -1;
    // Set while the controller asks every page ahead whether it will show, to number the steps:
    // what the user has not chosen yet is then expected to be missing.
    bool countingSteps = false;
    QString deviceName = QStringLiteral("");
    QString profileName = QStringLiteral("");
    QString profilePath = QStringLiteral("");
    QString profileNote = QStringLiteral("");
    QDateTime profileDate;
    int reminder = -1;
    int supportedDevice = -1;
};
