/*
 * Declares the settings page model. The presenter drives it through the
 * IDisplayCalibrationSettingsPageModel overrides, and the view calls the plain operations
 * directly. Its signals carry defaults and enable states to the presenter, which relays them to
 * the view. The choices themselves live in the shared DisplayBranchData; this class keeps only the
 * last record it read and the first-showing flag.
 */
#pragma once

#include "DeviceProfileRecord.h"
#include "IDisplayCalibrationSettingsPageModel.h"
#include "WizardTypes.h"

#include <QList>
#include <QObject>
#include <QString>

class DisplayBranchData;
class DisplayPreset;
class IBroltSettings;
class IDeviceProfileRecordManager;
class IMarskDriver;
class IUtilities;

// The "Choose Profile Settings" page: turns the chosen preset, white point and luminance into
// the run's current preset and its default profile name. Reads the display's stored record
// once, at the first showing; stores nothing.
class DisplayCalibrationSettingsPageModel : public QObject,
                                            public IDisplayCalibrationSettingsPageModel
{
    Q_OBJECT
public:
    // Nothing handed in is owned; the base page model answers Back, Next and the header.
    DisplayCalibrationSettingsPageModel(IWizardPageModel *baseModel, DisplayBranchData &branchData,
        IBroltSettings *settings, IUtilities *utilities, IDeviceProfileRecordManager &recordManager,
        IMarskDriver *marskDriver = nullptr);

    bool shouldShowPage(PageAction pageAction) override;
    // Sets the page up from the stored record at the first showing, or again whenever the branch
    // data has no current preset.
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    MonitorType getDeviceTypeSelected() override;
    void onWhitePointIndexChanged(const QString &text) override;
    void onWhitePointIndexChangedForProjector(const QString &text) override;
    void onLuminanceStateChanged(AmbientMode mode) override;
    // Reads levelText only when manual is true; a label that matches nothing gives level 80.
    void setManualLuminance(bool manual, QString levelText) override;
    // Re-applies the current preset without a record, either as easy or as advanced parameters,
    // and then recounts the pages.
    void onCalibrationSettings() override;
    // Always switches the run to advanced. Projectors take only the projector white point text;
    // other displays take pre-calibration, luminance and white point.
    void onCalibrationSettingsData(bool isPreCal, bool isLum, const QString &ambientLevelSelected,
        const QString &whitePointSelected, const QString &whitePointSelectedForProjector) override;
    void onFlareChanged(bool on) override;

    // Plain operations the view uses.
    QList<DisplayPreset *> getDisplayPresetList();
    // Sets the key and then re-applies it through onCalibrationSettings.
    void setCurrentDisplayPreset(const QString &key);
    bool isAdvancedCalibration();
    DisplayPreset *currentDisplayPreset();
    MonitorType monitorType();

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgSetDeviceTypePixmap(QString name);
    void sgSetWhitePointList(QList<QString> texts);
    void sgSetDefaultDisplayPreset(QString key);
    void sgSetDefaultAdvCalibration(bool advanced);
    void sgSetDefaultOptLuminance(AmbientMode mode);
    // targetLum is the branch data's target luminance; isNative tells whether the native level is
    // chosen instead of a number.
    void sgSetDefaultManualLuminance(bool setManualLum, double targetLum, bool isNative);
    void sgSetPrintOptimization(bool on);
    void sgSetDefaultWhitePoint(QString text);
    void sgSetDefaultWhitePointForProjector(QString text);
    void sgSetFlare(bool on);
    void sgEnableLuminanceAndExpertOptions(bool on);
    void sgSetBranchName(QString name);
    void sgSetMonitorType(MonitorType type);
    void sgSetProjectorEnable(bool on);
    void sgSetMarskMonitorEnable(bool on);
    void sgMarskMonitorName(QString name);
    void sgShowAdvancedCalibrationSettings(bool show);

private:
    void initialPageSetup();
    void initDisplayBranchData();
    void setEasyParameters(const DeviceProfileRecord *record);
    void setAdvancedParameters(const DeviceProfileRecord *record);
    void setupDefaults();
    void refreshProfileName();

    // May be null. Then shouldShowPage answers true, and nothing is forwarded to a base model.
    IWizardPageModel *_baseModel;
    DisplayBranchData &_branchData;
    IBroltSettings *_settings;
    IUtilities *_utilities;
    IMarskDriver *_marskDriver;
    IDeviceProfileRecordManager &_recordManager;
    // A copy of the record as it was read at the last setup.
    DeviceProfileRecord _storedRecord;
    // Cleared after the first setup. Later showings set up again only when the branch data has no
    // current preset.
    bool _firstShowing = true;
};
