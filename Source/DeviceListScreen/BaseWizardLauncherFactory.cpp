/*
 * Builds the display wizard's pages and the services they share. Objects that last as long as the
 * factory are made once in initSharedObjects: the SDK wrappers, the record manager, the measuring
 * and profile threads and the record of the displays' original states. The per-run services in a
 * DisplayRunServices are renewed once a page tree has used them, and initDisplayObjects fills them
 * anew for each run. Each create method makes a parent model, a page model, a view and a
 * WizardPageLauncher that takes over the parent model. The factory also reports what was put back
 * on the displays, through the run boxes.
 */
#include "BaseWizardLauncherFactory.h"

#include "BaseWizardPageModel.h"
#include "BaseWizardPagePresenter.h"
#include "BranchSelectorPageModel.h"
#include "BranchSelectorPageView.h"
#include "BroltSettings.h"
#include "ColorTransform.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DeviceProfileStatusCalculator.h"
#include "DisplayBeforeAndAfterPageModel.h"
#include "DisplayBeforeAndAfterPageView.h"
#include "DisplayBranchData.h"
#include "DisplayCalibrationAdvancedSettingsPageModel.h"
#include "DisplayCalibrationAdvancedSettingsPageView.h"
#include "DisplayCalibrationSettingsPageModel.h"
#include "DisplayCalibrationSettingsPagePresenter.h"
#include "DisplayCalibrationSettingsPageView.h"
#include "DisplayContrastClipTestModel.h"
#include "DisplayContrastClipTestView.h"
#include "DisplayDevicePositionPageModel.h"
#include "DisplayDevicePositionPageView.h"
#include "DisplayDialModel.h"
#include "DisplayEnableAmbientMonitoringPageModel.h"
#include "DisplayEnableAmbientMonitoringPageView.h"
#include "DisplayMaxContrastPageModel.h"
#include "DisplayMaxContrastPageView.h"
#include "DisplayMeasureAmbientPageModel.h"
#include "DisplayMeasureAmbientPageView.h"
#include "DisplayMeasureFlarePageModel.h"
#include "DisplayMeasureFlarePageView.h"
#include "DisplayMeasurePatchesModel.h"
#include "DisplayMeasurePatchesView.h"
#include "DisplayMeasurePreCalBrightnessModel.h"
#include "DisplayMeasurePreCalBrightnessView.h"
#include "DisplayMeasurePreCalContrastModel.h"
#include "DisplayMeasurePreCalContrastView.h"
#include "DisplayMeasureWhiteModel.h"
#include "DisplayMeasureWhiteView.h"
#include "DisplayMonitorAmbientPageModel.h"
#include "DisplayMonitorAmbientPageView.h"
#include "DisplayMultipleMonitorAndOrDevicesPageModel.h"
#include "DisplayMultipleMonitorAndOrDevicesPageView.h"
#include "DisplayOriginals.h"
#include "DisplayProfileManager.h"
#include "DisplayRunServices.h"
#include "DisplaySavePageModel.h"
#include "DisplaySavePagePresenter.h"
#include "DisplaySavePageView.h"
#include "DisplayUtility.h"
#include "KeloD3MeasureThread.h"
#include "KeloD3PatchesMeasurementModel.h"
#include "Logger.h"
#include "MeasurementLogger.h"
#include "MeasuringRunBoxes.h"
#include "OutsideText.h"
#include "PreCalBrightnessModel.h"
#include "PreCalConstrastModel.h"
#include "ProfileCreateThread.h"
#include "ProfileMonitorSDKWrapper.h"
#include "ProfileSDKWrapper.h"
#include "ProfileUtility.h"
#include "QtWrapper.h"
#include "QuitDisplayHandler.h"
#include "ScreenPatchesPainter.h"
#include "Utilities.h"
#include "VessondDDCCalibratorThread.h"
#include "VessondDDCWrapper.h"
#include "WindowPositionModel.h"
#include "WizardPageLauncher.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Class-wide, not per factory: each createDisplayCalibrationSettings call overwrites it with the
// newest model, and nothing here clears it.
DisplayCalibrationSettingsPageModel *BaseWizardLauncherFactory::_displayCalibrationSettingsPageModel
    = nullptr;

BaseWizardLauncherFactory::BaseWizardLauncherFactory(
    const BaseWizardPageComponentAreas &areas, IBroltDriver *instrument)
    : QObject(nullptr)
    , _areas(areas)
    , _instrument(instrument)
{ }

BaseWizardLauncherFactory::~BaseWizardLauncherFactory()
{
    // The pages go before the factory (their controller is ended first); what they used goes
    // now, users before what they use.
    _services.reset();
    // The calibrator thread's static hold on the originals and the DDC wrapper is dropped before
    // the originals it points to are destroyed.
    VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
    _displayOriginals.reset();
    // The threads are held by interface pointers: the cast reaches their QObject part to delete
    // them, and both go before the profile utility that the profile thread was built on.
    delete dynamic_cast<QObject *>(_profileCreateThread);
    _profileCreateThread = nullptr;
    delete dynamic_cast<QObject *>(_measureThread);
    _measureThread = nullptr;
    // The profile utility is built on the profile wrapper, and the monitor wrapper on the record
    // manager, so each of those goes after its user.
    _profileUtility.reset();
    _monitorWrapper.reset();
    _profileWrapper.reset();
    _recordManager.reset();
}

// Gives the next run a fresh DisplayRunServices when the current one was handed to a page tree,
// and makes one when none exists yet; services no tree has taken are kept.
void BaseWizardLauncherFactory::renewServicesIfUsed()
{
    if (_services && _servicesInUse) {
        // The tree built from these services may still be on the call stack: they end with it.
        // Only the latest run puts the display's profile back at quit.
        if (_services->quitHandler)
            disconnect(qApp, nullptr, _services->quitHandler.get(), nullptr);
        // release passes ownership to the tree's root as a QObject child, so the old services are
        // deleted with that tree. With no tree recorded any more they are deleted at once.
        if (_servicesTree)
            _services.release()->setParent(_servicesTree);
        else
            _services.reset();
        _servicesTree.clear();
        _servicesInUse = false;
    }
    if (!_services)
        _services.reset(new DisplayRunServices);
}

// Marks the current services as used by the tree under treeRoot; the next renewServicesIfUsed
// leaves them to that tree and starts new ones.
void BaseWizardLauncherFactory::handServicesTo(QObject *treeRoot)
{
    _servicesTree = treeRoot;
    _servicesInUse = true;
}

// Called for every run: the shared objects are made only on the first call, and the run services
// are renewed or refreshed on each one.
void BaseWizardLauncherFactory::initSharedObjects()
{
    // The singletons stay where they are: other code, and the logger registry, hold them too.
    _utilities = Utilities::getInstance();
    // The profile wrapper marks that this block has run; everything inside is made together, in
    // the order its users need.
    if (!_profileWrapper) {
        _settings = BroltSettings::getInstance();
        _measurementLogger = MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY);
        _recordManager.reset(new DeviceProfileRecordManager(new DeviceProfileRecordWriter));
        _profileWrapper.reset(new ProfileSDKWrapper(_measurementLogger, _utilities));
        _monitorWrapper.reset(
            new ProfileMonitorSDKWrapper(_recordManager.get(), _utilities, _measurementLogger));
        _profileUtility.reset(
            new ProfileUtility(_profileWrapper.get(), _measurementLogger, _settings, _utilities));
        // Without an instrument no measure thread is made here.
        if (_instrument)
            _measureThread = new KeloD3MeasureThread(*_instrument, this);
        _profileCreateThread = new ProfileCreateThread(_profileUtility.get(), this);
    }
    if (!_displayOriginals) {
        // A record left by a run that ended without quitting is put back at the first start.
        _displayOriginals
            = std::make_unique<DisplayOriginals>(DisplayOriginals::defaultRecordPath());
        // Monitor controls go back in the background: the message waits for them.
        _displayOriginals->whenStartMessageReady([this] {
            // Queued, so the message is built later from the event loop and not inside the call
            // that reports the controls ready.
            QMetaObject::invokeMethod(
                this, [this] { tellWhatWasPutBack(); }, Qt::QueuedConnection);
        });
        // A function-local static: one wrapper for the whole process, made on the first call and
        // outliving every factory, so the calibrator thread can keep its address.
        static VessondDDCWrapper ddcWrapper;
        VessondDDCCalibratorThread::keepControlsIn(_displayOriginals.get(), &ddcWrapper);
    }
    // Renewed first, so that a window-position model already handed to a tree leaves with its old
    // services and is not reset under that tree.
    renewServicesIfUsed();
    // The window-position model holds a reference to the Qt wrapper: it goes before the wrapper is
    // replaced, and the new one is built on the new wrapper.
    _services->windowPosition.reset();
    _services->colorTransform.reset(new ColorTransform);
    _services->qtWrapper.reset(new QtWrapper);
    _services->windowPosition.reset(new WindowPositionModel(*_services->qtWrapper));
}

// Prepares one run of the display branch: the shared objects and a services set are made first,
// then every per-run model is rebuilt over this branch's data.
void BaseWizardLauncherFactory::initDisplayObjects(DisplayBranchData &data)
{
    initSharedObjects();
    // Home, a finished branch or the first start: no run measures now, and every display the
    // program touched gets its own state back before a new run begins.
    setRunMeasuring(false);
    // Every display's original state is put back, and the message saying so is shown, before any
    // page of the new run is built.
    _displayOriginals->restoreAll();
    tellWhatWasPutBack();
    DisplayRunServices &run = *_services;
    // Users are cleared before what they use. The quit handler, the profile manager and the
    // brightness model all hold the display utility, which is replaced below, so none of them is
    // left pointing at a destroyed one.
    run.quitHandler.reset();
    run.statusCalculator.reset();
    run.patchMeasurement.reset();
    run.patchPainter.reset();
    run.profileManager.reset();
    run.dialModel.reset(new DisplayDialModel(data));
    run.brightnessModel.reset();
    // Built on the window-position model that initSharedObjects made for these services.
    run.displayUtility.reset(new DisplayUtility(*_profileUtility, run.windowPosition.get()));
    run.profileManager.reset(new DisplayProfileManager(
        *run.displayUtility, _profileWrapper.get(), _measurementLogger, _displayOriginals.get()));
    run.patchMeasurement.reset(new KeloD3PatchesMeasurementModel(data, _recordManager.get(),
        _instrument, run.colorTransform.get(), _measurementLogger, _utilities));
    run.patchPainter.reset(new ScreenPatchesPainter(Logger::getInstance(DISPLAY_LOGGER)));
    run.contrastModel.reset(new PreCalConstrastModel);
    run.brightnessModel.reset(new PreCalBrightnessModel(&data, *run.displayUtility));
    run.statusCalculator.reset(new DeviceProfileStatusCalculator);
    run.quitHandler.reset(new QuitDisplayHandler(
        &data, run.profileManager.get(), run.displayUtility.get(), _displayOriginals.get()));
    // A handler destroyed by the reset above is disconnected with it, and a handed-over one is
    // disconnected in renewServicesIfUsed. Only this run's handler answers aboutToQuit.
    connect(qApp, &QCoreApplication::aboutToQuit, run.quitHandler.get(),
        &QuitDisplayHandler::aboutToQuit);
}

// Builds one message from this start's record of what was put back and, once, from the texts the
// run boxes kept when the program last ended. The message is shown without blocking.
void BaseWizardLauncherFactory::tellWhatWasPutBack()
{
    QString message = _displayOriginals->takeStartMessage();
    // The earlier texts are taken only on the first call that has run boxes; after that they stay
    // only while held back below.
    if (!_earlierTaken && _areas.runBoxes) {
        _earlierTaken = true;
        _earlierMessages = _areas.runBoxes->takeEarlierTexts();
    }
    if (!_earlierMessages.isEmpty()) {
        // This start's own message comes once the monitors' settings are back: both in one box.
        if (message.isEmpty() && !_displayOriginals->controlsGoingBack().isEmpty()) {
            _displayOriginals->whenControlsBack(this, [this] { tellWhatWasPutBack(); });
            return;
        }
        QStringList parts;
        if (!message.isEmpty())
            parts << message;
        // The file is outside input, as the record is.
        parts << tr("Not shown before the program last ended:") + QLatin1Char('\n')
                + OutsideText::blankedLines(_earlierMessages.join(QStringLiteral("\n\n")));
        _earlierMessages.clear();
        // A message M with earlier texts x and y gives M, a blank line, the heading, then x and y
        // joined by a blank line and passed through OutsideText::blankedLines.
        message = parts.join(QStringLiteral("\n\n"));
    }
    if (message.isEmpty())
        return;
    // Shown once the main window is up; not modal, so that nothing waits for it. While a run
    // measures it waits for the run's end: over the patch window it would be measured.
    QPointer<QWidget> anchor = _areas.launcherView;
    // Guarded pointers: the window or the boxes may be gone when the timer fires, and with no
    // window the box has no parent.
    QPointer<MeasuringRunBoxes> boxes = _areas.runBoxes;
    // A zero timer runs this from the event loop. Tied to the factory, it never fires after the
    // factory is destroyed.
    QTimer::singleShot(0, this, [anchor, boxes, message]() {
        auto *box = new QMessageBox(QMessageBox::Information, tr("Displays"), QString(),
            QMessageBox::Ok, anchor ? anchor->window() : nullptr);
        box->setObjectName(QStringLiteral("displaysPutBackMessage"));
        // Names of displays and files, as the record and the system give them: never markup.
        box->setTextFormat(Qt::PlainText);
        box->setText(message);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        // What the displays came to still holds when the program ends first.
        if (boxes)
            boxes->show(box, MeasuringRunBoxes::AtEnd::ToldAtNextStart);
        else
            box->show();
    });
}

// Without run boxes nothing records whether a run measures.
void BaseWizardLauncherFactory::setRunMeasuring(bool measuring)
{
    if (_areas.runBoxes)
        _areas.runBoxes->setMeasuring(measuring);
}

// The value is fixed when the page is built; each time the page is shown, the run boxes are told
// it again.
void BaseWizardLauncherFactory::watchRun(WizardPageLauncher *page, bool measuring)
{
    connect(page, &WizardPageLauncher::sgPageShown, this,
        [this, measuring] { setRunMeasuring(measuring); });
}

// Like every create method here, it dereferences the run services, so initDisplayObjects must have
// run for this run first. Each page gets its own parent model, owned by its launcher.
WizardPageLauncher *BaseWizardLauncherFactory::createDisplayMultipleMonitorAndOrDevicesPage(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMultipleMonitorAndOrDevicesPageModel(data, *_services->windowPosition,
        *_recordManager, _monitorWrapper.get(), _measurementLogger, _settings, _utilities);
    model->setDisplayOriginals(_displayOriginals.get());
    auto *view = new DisplayMultipleMonitorAndOrDevicesPageView(
        parent, model, _services->qtWrapper.get(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayCalibrationSettings(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayCalibrationSettingsPageModel(
        parent, data, _settings, _utilities, *_recordManager);
    // Recorded here each time the page is built, before its view and presenters exist.
    _displayCalibrationSettingsPageModel = model;
    auto *view = new DisplayCalibrationSettingsPageView(_areas);
    // The base presenter is not owned by the launcher until the last step, when it is parented to
    // it so that it goes with the page.
    auto *basePresenter = new BaseWizardPagePresenter(parent, view);
    auto *presenter = new DisplayCalibrationSettingsPagePresenter(model, view);
    // This launcher takes the page's own presenter besides the model and view.
    auto *launcher = new WizardPageLauncher(presenter, model, view, data);
    adoptParentModel(launcher, parent);
    basePresenter->setParent(launcher);
    return launcher;
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayCalibrationAdvancedSettings(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayCalibrationAdvancedSettingsPageModel(
        parent, data, _settings, _utilities, *_recordManager);
    auto *view = new DisplayCalibrationAdvancedSettingsPageView(model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayMeasurementPositionPage(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    // Dereferences the instrument as well: this page needs a factory built with one.
    auto *model = new DisplayDevicePositionPageModel(
        data, *_services->displayUtility, *_instrument, *_services->profileManager, _utilities);
    model->setDisplayOriginals(_displayOriginals.get());
    auto *view = new DisplayDevicePositionPageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayMeasureAmbient(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    // Shares the run's dial model with the flare and ambient monitoring pages.
    auto *model = new DisplayMeasureAmbientPageModel(
        data, *_instrument, _settings, *_services->dialModel, _measurementLogger);
    auto *view = new DisplayMeasureAmbientPageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayMeasureWhitePage(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMeasureWhiteModel(data, _instrument, _services->colorTransform.get());
    // The painter is one per run, shared by every page that shows patches.
    auto *view = new DisplayMeasureWhiteView(parent, model, _services->patchPainter.get(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayContrastClipTestPage(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayContrastClipTestModel(data, _instrument, _settings,
        _services->colorTransform.get(), _services->contrastModel.get());
    auto *view
        = new DisplayContrastClipTestView(parent, model, _services->patchPainter.get(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createSetDisplayMaximumContrast(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMaxContrastPageModel(data, _settings);
    auto *view = new DisplayMaxContrastPageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createPreCalSetContrast(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMeasurePreCalContrastModel(data, _instrument, _settings,
        _services->colorTransform.get(), _services->contrastModel.get());
    auto *view = new DisplayMeasurePreCalContrastView(
        parent, model, _services->patchPainter.get(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createPreCalSetBrightness(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMeasurePreCalBrightnessModel(data, _instrument, _settings,
        _services->colorTransform.get(), _measurementLogger, _services->brightnessModel.get(),
        _profileUtility.get());
    auto *view = new DisplayMeasurePreCalBrightnessView(
        parent, model, _services->patchPainter.get(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayMeasureFlare(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMeasureFlarePageModel(
        data, *_instrument, _settings, *_services->dialModel, _measurementLogger);
    auto *view = new DisplayMeasureFlarePageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createMeasureDisplayPatches(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMeasurePatchesModel(data, _instrument, _settings, _measurementLogger,
        _utilities, _services->patchMeasurement.get());
    auto *view
        = new DisplayMeasurePatchesView(parent, model, _services->patchPainter.get(), _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createSaveDisplayProfile(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *view = new DisplaySavePageView(_areas, data);
    auto *basePresenter = new BaseWizardPagePresenter(parent, view);
    // Dereferences the profile-create thread made in initSharedObjects; the profile manager and
    // display utility are those of this run.
    auto *model = new DisplaySavePageModel(parent, data, *_profileCreateThread, _settings,
        _services->profileManager.get(), _services->displayUtility.get(), *_recordManager,
        _utilities, nullptr, nullptr, _measurementLogger);
    auto *presenter = new DisplaySavePagePresenter(model, view);
    auto *launcher = new WizardPageLauncher(presenter, model, view, data);
    adoptParentModel(launcher, parent);
    basePresenter->setParent(launcher);
    return launcher;
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayBeforeAndAfter(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayBeforeAndAfterPageModel(
        data, _services->displayUtility.get(), _services->profileManager.get(), _utilities);
    auto *view = new DisplayBeforeAndAfterPageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayEnableMonitorAmbient(
    DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayEnableAmbientMonitoringPageModel(
        parent, data, *_recordManager, _utilities, _measurementLogger);
    auto *view = new DisplayEnableAmbientMonitoringPageView(parent, model, _areas, data);
    return launch(parent, model, view, data);
}

WizardPageLauncher *BaseWizardLauncherFactory::createDisplayMonitorAmbient(DisplayBranchData &data)
{
    BaseWizardPageModel *parent = makeParentModel(data);
    auto *model = new DisplayMonitorAmbientPageModel(
        data, *_instrument, *_recordManager, _settings, *_services->dialModel, _measurementLogger);
    auto *view = new DisplayMonitorAmbientPageView(parent, model, _areas);
    return launch(parent, model, view, data);
}

QuitDisplayHandler *BaseWizardLauncherFactory::quitHandler() const
{
    // Null before the first initSharedObjects; after a renewal it gives the new run's handler, not
    // that of a tree already handed over.
    return _services ? _services->quitHandler.get() : nullptr;
}

// The root page has no parent model and works on general branch data rather than display data.
WizardPageLauncher *BaseWizardLauncherFactory::createBranchSelectorRoot(BaseWizardBranchData &data)
{
    auto *model = new BranchSelectorPageModel(data, true);
    auto *view = new BranchSelectorPageView(_areas, model);
    return new WizardPageLauncher(model, view, data);
}

BaseWizardPageModel *BaseWizardLauncherFactory::makeParentModel(DisplayBranchData &data)
{
    return new BaseWizardPageModel(data);
}

// Used by every page without a presenter of its own; the parent model is given to the launcher as
// soon as it exists.
WizardPageLauncher *BaseWizardLauncherFactory::launch(BaseWizardPageModel *parentModel,
    IWizardPageModel *model, IWizardPageViewBase *view, DisplayBranchData &data)
{
    auto *launcher = new WizardPageLauncher(model, view, data);
    adoptParentModel(launcher, parentModel);
    return launcher;
}

void BaseWizardLauncherFactory::adoptParentModel(
    WizardPageLauncher *launcher, BaseWizardPageModel *parentModel)
{
    // Ended by the launcher's QObject part, after the launcher destroyed its page.
    parentModel->setParent(launcher);
}

// These accessors all give null until initSharedObjects has made services, then the current run's
// objects.
IColorTransform *BaseWizardLauncherFactory::colorTransform() const
{
    return _services ? _services->colorTransform.get() : nullptr;
}

QtWrapper *BaseWizardLauncherFactory::qtWrapper() const
{
    return _services ? _services->qtWrapper.get() : nullptr;
}

IWindowPositionModel *BaseWizardLauncherFactory::windowPosition() const
{
    // Null between initSharedObjects' reset and the new model only inside that call; outside it,
    // once services exist, a model is there.
    return _services ? _services->windowPosition.get() : nullptr;
}

IPreCalBrightness *BaseWizardLauncherFactory::brightnessModel() const
{
    return _services ? _services->brightnessModel.get() : nullptr;
}

ScreenPatchesPainter *BaseWizardLauncherFactory::patchPainter() const
{
    return _services ? _services->patchPainter.get() : nullptr;
}

DisplayUtility *BaseWizardLauncherFactory::displayUtility() const
{
    return _services ? _services->displayUtility.get() : nullptr;
}

IDisplayProfileManager *BaseWizardLauncherFactory::profileManager() const
{
    return _services ? _services->profileManager.get() : nullptr;
}

IPatchesMeasurementModel *BaseWizardLauncherFactory::patchMeasurement() const
{
    return _services ? _services->patchMeasurement.get() : nullptr;
}

IDeviceProfileStatusCalculator *BaseWizardLauncherFactory::statusCalculator() const
{
    return _services ? _services->statusCalculator.get() : nullptr;
}
