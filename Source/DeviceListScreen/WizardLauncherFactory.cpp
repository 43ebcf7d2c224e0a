#include "WizardLauncherFactory.h"

#include "DisplayBranchData.h"
#include "PhotoMenuPageModel.h"
#include "PhotoMenuPageView.h"
#include "ProfileUtility.h"
#include "WizardPageLauncher.h"

#include <QVector>

WizardLauncherFactory::WizardLauncherFactory(
    const BaseWizardPageComponentAreas &areas, IBroltDriver *instrument)
    : BaseWizardLauncherFactory(areas, instrument)
{ }

WizardLauncherFactory::~WizardLauncherFactory() = default;

IWizardPageLauncher *WizardLauncherFactory::buildPrinterAndDisplayBranchLaunchers(
    PrinterBranchData &, DisplayBranchData &)
{
    return nullptr;
}

IWizardPageLauncher *WizardLauncherFactory::buildPrinterBranchLaunchers(PrinterBranchData &)
{
    return nullptr;
}

IWizardPageLauncher *WizardLauncherFactory::buildDisplayBranchLaunchers(DisplayBranchData &data)
{
    initDisplayObjects(data);
    WizardPageLauncher *root = buildDisplayBranchLaunchersImpl(data);
    handServicesTo(root);
    return root;
}

IWizardPageLauncher *WizardLauncherFactory::buildDisplayBranchWithMenuLaunchers(
    DisplayBranchData &data)
{
    initSharedObjects();
    initDisplayObjects(data);
    WizardPageLauncher *menu = createPhotoMenuPageRoot(data);
    WizardPageLauncher *displayTree = buildDisplayBranchLaunchersImpl(data);
    data.isFirstBranch = true;
    data.isLastBranch = false;
    menu->addChildAfter(displayTree);
    handServicesTo(menu);
    return menu;
}

WizardPageLauncher *WizardLauncherFactory::createPhotoMenuPageRoot(DisplayBranchData &data)
{
    auto *model = new PhotoMenuPageModel(data, profileUtility(), utilities());
    auto *view = new PhotoMenuPageView(model, _areas);
    return new WizardPageLauncher(model, view, data);
}

WizardPageLauncher *WizardLauncherFactory::buildDisplayBranchLaunchersImpl(DisplayBranchData &data)
{
    data.isFirstBranch = true;
    data.isLastBranch = true;
    WizardPageLauncher *root = createBranchSelectorRoot(data);
    // The display pages in the order the user meets them; each is built just before it is
    // added, so the page list shows the titles in this order.
    using Builder = WizardPageLauncher *(WizardLauncherFactory::*)(DisplayBranchData &);
    const QVector<Builder> pages {};
    for (Builder build : pages)
        root->addChildAfter((this->*build)(data));
    return root;
}
