#pragma once

#include "IWizardController.h"
#include "WizardTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>

class BaseWizardBranchData;
class IWizardLauncherFactory;
class IWizardPageLauncher;
class WizardPageLauncher;
class WizardPageLauncherIterator;

// Runs one branch: installs its page tree, shows the first visible page, moves on each page
// action and keeps the first, first-of-branch and last marks that the views turn into buttons.
class WizardController : public QObject, public IWizardController
{
    Q_OBJECT
public:
    explicit WizardController(IWizardLauncherFactory &launcherFactory);
    ~WizardController() override;

    void startPrinterBranch(PrinterBranchData &printerData) override;
    void startDisplayBranch(DisplayBranchData &displayData) override;
    void startDisplayAndPrinterBranch(
        DisplayBranchData &displayData, PrinterBranchData &printerData) override;
    void startDisplayBranchWithMenu(DisplayBranchData &displayData) override;

    // Starts a tree built elsewhere; the controller takes ownership of it.
    void startBranch(WizardBranch branch, WizardPageLauncher *root, BaseWizardBranchData &data);
    void handleBranchCompletion();

    WizardPageLauncher *currentLauncher() const;
    WizardBranch branch() const { return _branch; }
    PageAction lastAction() const { return _lastAction; }

signals:
    void sgBranchCompleted(WizardBranch wizardBranch);
    void sgBranchHome(WizardBranch wizardBranch);

public slots:
    void onRecalculatePageNumbers();
    void onPageCompleted(PageAction pageAction);

private:
    void startFromFactory(IWizardPageLauncher *root);
    void setCurrentLaunchers(WizardPageLauncher *root);
    void retireTree(WizardPageLauncher *root);

    IWizardLauncherFactory &_launcherFactory;
    WizardPageLauncher *_root = nullptr;
    QScopedPointer<WizardPageLauncherIterator> _iterator;
    WizardBranch _branch = WizardBranchDisplay;
    BaseWizardBranchData *_branchData = nullptr;
    PageAction _lastAction = PageActionStart;
    // Trees replaced while one of their pages may still be on the call stack; deleted from the
    // event loop, or here at the latest.
    QList<QPointer<WizardPageLauncher>> _retiredTrees;
};
