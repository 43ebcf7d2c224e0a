/*
 * Extends the generic wizard page view with the settings page's setters. The onSetDefault methods
 * put a preset's defaults into the form, while the set methods fill the white point list, the
 * name, the picture and the monitor type. White points travel as display texts, with a separate
 * setter for projectors, and the enable methods switch whole groups of options on or off.
 */
#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"
#include "IWizardPageView.h"

#include <QList>
#include <QString>

// What the settings page's presenter drives on its view.
class IDisplayCalibrationSettingsPageView : public IWizardPageView
{
public:
    virtual void setWhitePointItems(QList<QString> texts) = 0;
    virtual void onSetDefaultDisplayPreset(QString key) = 0;
    virtual void onSetDefaultAdvCalibration(bool advanced) = 0;
    virtual void onSetDefaultOptLuminance(AmbientMode mode) = 0;
    virtual void onSetDefaultManualLuminance(bool preCal, double targetLuminance, bool native) = 0;
    virtual void setDefaultWhitepoint(const QString &text) = 0;
    virtual void setDefaultWhitepointForProjector(const QString &text) = 0;
    virtual void setBranchName(QString name) = 0;
    virtual void setDevicePixmap(QString name) = 0;
    virtual void setMonitorTypeSelection(MonitorType type) = 0;
    virtual void setCalibrationSettings() = 0;
    virtual void onEnableLuminanceAndExpertOptions(bool on) = 0;
    virtual void onSetProjectorEnable(bool on) = 0;
    virtual void onSetMarskMonitorEnable(bool on) = 0;
    virtual void onMarskMonitorName(QString name) = 0;
};
