/*
 * Declares the settings page presenter, a QObject whose public slots are its whole interface
 * besides its constructor and the IWizardPagePresenter base.
 */
#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"
#include "IWizardPagePresenter.h"
#include "WizardTypes.h"

#include <QList>
#include <QObject>
#include <QString>

// Forward declarations are enough here because the presenter holds only pointers to both
// interfaces.
class IDisplayCalibrationSettingsPageModel;
class IDisplayCalibrationSettingsPageView;

// Carries the settings page model's defaults to its view, and the view's showing and choices
// back to the model; owns neither.
class DisplayCalibrationSettingsPagePresenter : public QObject, public IWizardPagePresenter
{
    Q_OBJECT
public:
    DisplayCalibrationSettingsPagePresenter(
        IDisplayCalibrationSettingsPageModel *model, IDisplayCalibrationSettingsPageView *view);

public slots:
    void onSetBranchName(QString name);
    void onSetDeviceTypePixmap(const QString name);
    void onSetWhitePointList(QList<QString> texts);
    void onSetDefaultAdvCalibration(bool advanced);
    void onSetDefaultDisplayPreset(const QString key);
    void onSetDefaultOptLuminance(AmbientMode mode);
    // The parameters match the view's onSetDefaultManualLuminance, which ignores preCal and reads
    // targetLuminance only when native is false.
    void onSetDefaultManualLuminance(bool preCal, double targetLuminance, bool native);
    void onSetDefaultWhitePoint(const QString text);
    void onSetDefaultWhitePointForProjector(const QString text);
    void onEnableLuminanceAndExpertOptions(bool on);
    void onSetMonitorType(MonitorType type);
    void onSetProjectorEnable(bool on);
    void onSetMarskMonitorEnable(bool on);
    void onMarskMonitorName(const QString name);
    // These three slots take the same parameters as the view's sgPageShown, sgCalibrationSettings
    // and sgCalibrationSettingsData signals.
    void onPageShown(PageAction pageAction);
    void onCalibrationSettings();
    void onCalibrationSettingsData(bool isPreCal, bool isLum, const QString &ambientLevelSelected,
        const QString &whitePointSelected, const QString &whitePointSelectedForProjector);

private:
    IDisplayCalibrationSettingsPageModel *_model;
    IDisplayCalibrationSettingsPageView *_view;
};
