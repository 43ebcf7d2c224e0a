#pragma once

#include "BaseWizardPageComponentAreas.h"

#include <QObject>
#include <QPointer>

#include <memory>

class BaseWizardBranchData;
class BaseWizardPageModel;
class BroltSettings;
class DeviceProfileRecordManager;
class DisplayCalibrationSettingsPageModel;
class DisplayBranchData;
class DisplayOriginals;
class DisplayRunServices;
class IBroltDriver;
class IBroltMeasureThread;
class IBroltSettings;
class IColorTransform;
class IDeviceProfileStatusCalculator;
class IDisplayProfileManager;
class IMeasurementLogger;
class IPatchesMeasurementModel;
class IPreCalBrightness;
class IProfileCreateThread;
class IProfileSDKWrapper;
class IUtilities;
class IWindowPositionModel;
class IWizardPageModel;
class IWizardPageViewBase;
class ProfileMonitorSDKWrapper;
class ProfileUtility;
class QuitDisplayHandler;
class QtWrapper;
class ScreenPatchesPainter;
class DisplayUtility;
class WizardPageLauncher;

// Makes everything a display page needs: the services all pages share, made once, the services
// of one display run, renewed on every branch start, and one builder per page.
class BaseWizardLauncherFactory : public QObject
{
    Q_OBJECT
public:
    // The settings page of the latest build; its view reaches its model through this.
    static DisplayCalibrationSettingsPageModel *_displayCalibrationSettingsPageModel;

    BaseWizardLauncherFactory(const BaseWizardPageComponentAreas &areas, IBroltDriver *instrument);
    ~BaseWizardLauncherFactory() override;

    void initSharedObjects();
    void initDisplayObjects(DisplayBranchData &data);

    WizardPageLauncher *createBranchSelectorRoot(BaseWizardBranchData &data);
    WizardPageLauncher *createDisplayMultipleMonitorAndOrDevicesPage(DisplayBranchData &data);
    WizardPageLauncher *createDisplayCalibrationSettings(DisplayBranchData &data);
    WizardPageLauncher *createDisplayCalibrationAdvancedSettings(DisplayBranchData &data);
    WizardPageLauncher *createDisplayMeasureAmbient(DisplayBranchData &data);
    WizardPageLauncher *createDisplayMeasurementPositionPage(DisplayBranchData &data);
    WizardPageLauncher *createDisplayMeasureWhitePage(DisplayBranchData &data);
    WizardPageLauncher *createDisplayContrastClipTestPage(DisplayBranchData &data);
    WizardPageLauncher *createSetDisplayMaximumContrast(DisplayBranchData &data);
    WizardPageLauncher *createPreCalSetContrast(DisplayBranchData &data);
    WizardPageLauncher *createPreCalSetBrightness(DisplayBranchData &data);
    WizardPageLauncher *createMeasureDisplayPatches(DisplayBranchData &data);
    WizardPageLauncher *createDisplayMeasureFlare(DisplayBranchData &data);
    WizardPageLauncher *createSaveDisplayProfile(DisplayBranchData &data);
    WizardPageLauncher *createDisplayBeforeAndAfter(DisplayBranchData &data);
    WizardPageLauncher *createDisplayEnableMonitorAmbient(DisplayBranchData &data);
    WizardPageLauncher *createDisplayMonitorAmbient(DisplayBranchData &data);

    // What the pages are handed; null before the first branch start.
    IBroltSettings *settings() const { return _settings; }
    IMeasurementLogger *measurementLogger() const { return _measurementLogger; }
    ProfileUtility *profileUtility() const { return _profileUtility.get(); }
    DeviceProfileRecordManager *recordManager() const { return _recordManager.get(); }
    IUtilities *utilities() const { return _utilities; }
    IBroltMeasureThread *measureThread() const { return _measureThread; }
    IProfileSDKWrapper *profileWrapper() const { return _profileWrapper.get(); }
    IProfileCreateThread *profileCreateThread() const { return _profileCreateThread; }
    IColorTransform *colorTransform() const;
    QtWrapper *qtWrapper() const;
    IWindowPositionModel *windowPosition() const;
    DisplayUtility *displayUtility() const;
    IDisplayProfileManager *profileManager() const;
    IPatchesMeasurementModel *patchMeasurement() const;
    IPreCalBrightness *brightnessModel() const;
    ScreenPatchesPainter *patchPainter() const;
    IDeviceProfileStatusCalculator *statusCalculator() const;
    ProfileMonitorSDKWrapper *monitorWrapper() const { return _monitorWrapper.get(); }
    QuitDisplayHandler *quitHandler() const;
    DisplayOriginals *displayOriginals() const { return _displayOriginals.get(); }
    IBroltDriver *instrument() const { return _instrument; }
    const BaseWizardPageComponentAreas &areas() const { return _areas; }

protected:
    // The services made since the last build belong to the tree just built from them.
    void handServicesTo(QObject *treeRoot);
    // A page's parent model lives as long as the page's launcher.
    BaseWizardPageModel *makeParentModel(DisplayBranchData &data);
    static void adoptParentModel(WizardPageLauncher *launcher, BaseWizardPageModel *parentModel);
    // The page's launcher over its model and view, owning the page's parent model.
    static WizardPageLauncher *launch(BaseWizardPageModel *parentModel, IWizardPageModel *model,
        IWizardPageViewBase *view, DisplayBranchData &data);
    // Once the page shows, the run measures or adjusts the display (or no longer does): the
    // boxes the program opens on its own wait until it stops.
    void watchRun(WizardPageLauncher *page, bool measuring);

    BaseWizardPageComponentAreas _areas;
    IBroltDriver *_instrument;

private:
    void renewServicesIfUsed();
    // What the start put back after an interrupted run, told once over the main window, with
    // what an earlier process could not tell before it ended.
    void tellWhatWasPutBack();
    void setRunMeasuring(bool measuring);

    // Process-wide singletons: used, never owned.
    IBroltSettings *_settings = nullptr;
    IMeasurementLogger *_measurementLogger = nullptr;
    IUtilities *_utilities = nullptr;

    std::unique_ptr<DeviceProfileRecordManager> _recordManager;
    std::unique_ptr<IProfileSDKWrapper> _profileWrapper;
    std::unique_ptr<ProfileMonitorSDKWrapper> _monitorWrapper;
    std::unique_ptr<ProfileUtility> _profileUtility;
    IBroltMeasureThread *_measureThread = nullptr;
    IProfileCreateThread *_profileCreateThread = nullptr;

    // What the displays had before the program touched them: outlives every run.
    std::unique_ptr<DisplayOriginals> _displayOriginals;
    std::unique_ptr<DisplayRunServices> _services;
    QPointer<QObject> _servicesTree;
    bool _servicesInUse = false;
    // What an earlier process could not tell, until this start tells it.
    QStringList _earlierMessages;
    bool _earlierTaken = false;
};
