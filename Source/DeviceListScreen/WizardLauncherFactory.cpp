/*
 * Builds the display wizard's page-launcher trees. The plain tree is a branch-selector root
 * followed by the display pages in a fixed order; the menu variant puts a photo menu page in front
 * of that same tree. Both set up the base factory's display objects before building any page and
 * hand services to the returned root only after the whole tree hangs from it. Printer trees are
 * never built; both printer calls return null.
 */
#include "WizardLauncherFactory.h"

#include "BaseWizardPageModel.h"
#include "DisplayBranchData.h"
#include "DisplayDDCPageModel.h"
#include "DisplayDDCPageView.h"
#include "DisplayProjectorAngleFinderPageModel.h"
#include "DisplayProjectorAngleFinderPageView.h"
#include "ModelConfiguration.h"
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
    // The caller receives null for both printer trees.
    return nullptr;
}

IWizardPageLauncher *WizardLauncherFactory::buildPrinterBranchLaunchers(PrinterBranchData &)
{
    return nullptr;
}

IWizardPageLauncher *WizardLauncherFactory::buildDisplayBranchLaunchers(DisplayBranchData &data)
{
    // Display objects are set up from the branch data before any page builder runs. Services go to
    // the root only after every page has been added under it.
    initDisplayObjects(data);
    WizardPageLauncher *root = buildDisplayBranchLaunchersImpl(data);
    handServicesTo(root);
    return root;
}

IWizardPageLauncher *WizardLauncherFactory::buildDisplayBranchWithMenuLaunchers(
    DisplayBranchData &data)
{
    // Only the menu variant also sets up the shared objects first.
    initSharedObjects();
    initDisplayObjects(data);
    WizardPageLauncher *menu = createPhotoMenuPageRoot(data);
    WizardPageLauncher *displayTree = buildDisplayBranchLaunchersImpl(data);
    // The display tree set both flags to true. From here on, the data says first branch but not
    // last.
    data.isFirstBranch = true;
    data.isLastBranch = false;
    // The display tree becomes a child of the menu, so the menu page is the root the caller
    // receives.
    menu->addChildAfter(displayTree);
    handServicesTo(menu);
    return menu;
}

WizardPageLauncher *WizardLauncherFactory::createPhotoMenuPageRoot(DisplayBranchData &data)
{
    // The menu page is built without a parent model and without launch(), unlike the measuring
    // pages.
    auto *model = new PhotoMenuPageModel(data, profileUtility(), utilities());
    auto *view = new PhotoMenuPageView(model, _areas);
    return new WizardPageLauncher(model, view, data);
}

WizardPageLauncher *WizardLauncherFactory::createProjectorAngleFinderPage(DisplayBranchData &data)
{
    // The display tree aims the projector without the second pass.
    return createProjectorAngleFinder(data, false);
}

WizardPageLauncher *WizardLauncherFactory::createProjectorAngleFinder(
    DisplayBranchData &data, bool flag)
{
    auto *configuration = new ModelConfiguration;
    // The flag reaches the page model only through this configuration's secondFlag.
    configuration->secondFlag = flag;
    // The parent model is made first because the view needs it, and the same parent is passed to
    // launch.
    BaseWizardPageModel *parent = makeParentModel(data);
    // The model keeps the configuration.
    auto *model
        = new DisplayProjectorAngleFinderPageModel(data, _instrument, settings(), colorTransform(),
            measurementLogger(), profileUtility(), utilities(), configuration, patchMeasurement());
    auto *view = new DisplayProjectorAngleFinderPageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *WizardLauncherFactory::createDisplayDDCPage(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayDDCPageModel(
        data, _instrument, measureThread(), colorTransform(), windowPosition(), brightnessModel());
    auto *view = new DisplayDDCPageView(parent, model, patchPainter(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *WizardLauncherFactory::buildDisplayBranchLaunchersImpl(DisplayBranchData &data)
{
    // Alone, the display tree is both the first and the last branch.
    data.isFirstBranch = true;
    data.isLastBranch = true;
    WizardPageLauncher *root = createBranchSelectorRoot(data);
    // The display pages in the order the user meets them; each is built just before it is
    // added, so the page list shows the titles in this order.
    using Builder = WizardPageLauncher *(WizardLauncherFactory::*)(DisplayBranchData &);
    // A builder's place in this list decides both its position in the tree and whether its run
    // counts as measuring. A new page goes in at the point where the user should meet it.
    const QVector<Builder> pages {
        &WizardLauncherFactory::createDisplayMultipleMonitorAndOrDevicesPage,
        &WizardLauncherFactory::createDisplayCalibrationSettings,
        &WizardLauncherFactory::createDisplayCalibrationAdvancedSettings,
        &WizardLauncherFactory::createDisplayMeasureAmbient,
        &WizardLauncherFactory::createDisplayMeasurementPositionPage,
        &WizardLauncherFactory::createDisplayMeasureWhitePage,
        &WizardLauncherFactory::createProjectorAngleFinderPage,
        &WizardLauncherFactory::createDisplayDDCPage,
        &WizardLauncherFactory::createDisplayContrastClipTestPage,
        &WizardLauncherFactory::createSetDisplayMaximumContrast,
        &WizardLauncherFactory::createPreCalSetContrast,
        &WizardLauncherFactory::createPreCalSetBrightness,
        &WizardLauncherFactory::createMeasureDisplayPatches,
        &WizardLauncherFactory::createDisplayMeasureFlare,
        &WizardLauncherFactory::createSaveDisplayProfile,
        &WizardLauncherFactory::createDisplayBeforeAndAfter,
        &WizardLauncherFactory::createDisplayEnableMonitorAmbient,
        &WizardLauncherFactory::createDisplayMonitorAmbient,
    };
    // The pages after the device position's and before the save's measure or adjust the
    // display.
    bool measuring = false;
    // Trace: the measurement position page is watched with measuring false, and the flag turns
    // true only after it. The pages from measure white to measure flare run with true. The save
    // check resets the flag before the save page is built, so save, before-and-after and both
    // monitor-ambient pages run with false.
    for (Builder build : pages) {
        if (build == &WizardLauncherFactory::createSaveDisplayProfile)
            measuring = false;
        // Calls the builder through its member pointer on this factory, with the one branch data
        // object that all pages share.
        WizardPageLauncher *page = (this->*build)(data);
        watchRun(page, measuring);
        root->addChildAfter(page);
        if (build == &WizardLauncherFactory::createDisplayMeasurementPositionPage)
            measuring = true;
    }
    return root;
}
