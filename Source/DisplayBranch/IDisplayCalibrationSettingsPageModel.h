/*
 * Extends the generic wizard page model with the settings page's inputs: the monitor type, white
 * points for displays and projectors, the luminance mode and manual level, and flare. White points
 * arrive as the texts the user picked. onCalibrationSettingsData takes the whole form in one call,
 * next to the field-by-field handlers.
 */
#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"
#include "IWizardPageModel.h"

#include <QString>

// What the settings page's presenter and view ask of its model.
class IDisplayCalibrationSettingsPageModel : public IWizardPageModel
{
public:
    virtual MonitorType getDeviceTypeSelected() = 0;
    virtual void onWhitePointIndexChanged(const QString &text) = 0;
    virtual void onWhitePointIndexChangedForProjector(const QString &text) = 0;
    virtual void onLuminanceStateChanged(AmbientMode mode) = 0;
    virtual void setManualLuminance(bool manual, QString levelText) = 0;
    virtual void onCalibrationSettings() = 0;
    virtual void onCalibrationSettingsData(bool isPreCal, bool isLum,
        const QString &ambientLevelSelected, const QString &whitePointSelected,
        const QString &whitePointSelectedForProjector)
        = 0;
    virtual void onFlareChanged(bool on) = 0;
};
