/*
 * Abstract access to program-wide options. It offers a generic boolean get and set by key, named
 * switches for devices, demo and profiling modes, integer delta-E and projector limits, URLs, and
 * paired setters and getters for the version-2 profile flags, gamma, target luminosity and the
 * calibration-matrix downloaded state.
 */
#pragma once

#include "CommonTypes.h"

#include <QString>

// Typed access to the program-wide options and thresholds of the settings store.
class IBroltSettings
{
public:
    // The virtual destructor lets an implementation be deleted through this interface.
    virtual ~IBroltSettings() = default;

    virtual bool getValue(const QString &key, bool defaultValue) = 0;
    virtual void setValue(const QString &key, bool value) = 0;
    virtual bool isNoDeviceIgnored() = 0;
    virtual bool isNoTESSOM2Connected() = 0;
    virtual bool isTESSOM2DemoMode() = 0;
    virtual bool isDataGenerationSkipped() = 0;
    virtual bool isCmykPrinterProfilingAllowed() = 0;
    // The delta-E limits are whole numbers here, unlike the double returned by
    // getDeltaForPuckOffScreen.
    virtual int getMaxDeltaEBetweenPatches() = 0;
    virtual int getMaxDeltaEVerificationPrint() = 0;
    virtual int getMaxDeltaEVerificationDisplay() = 0;
    virtual int getDisplayDelta() = 0;
    virtual int getProjectorAlignmentMaxDeltaE() = 0;
    virtual int getProjectorWhitePointLightness() = 0;
    virtual QString getHostValue() = 0;
    virtual bool isUsingBroltDevice() = 0;
    virtual bool isProjectorProfilingAllowed() = 0;
    virtual bool isPhotoEnabled() = 0;
    virtual bool isVersion2PrinterProfile() = 0;
    virtual void setVersion2PrinterProfile(bool value) = 0;
    virtual bool isVersion2DisplayProfile() = 0;
    virtual void setVersion2DisplayProfile(bool value) = 0;
    // Gamma is passed as the same eGamma values that GammaMapper turns into log text.
    virtual void setGamma(eGamma gamma) = 0;
    virtual eGamma getGamma() = 0;
    virtual double getDeltaForPuckOffScreen() = 0;
    virtual void setTargetLuminosity(bool value) = 0;
    virtual bool isTargetLuminosityEnabled() = 0;
    virtual QString getUpdateURL() = 0;
    virtual eGamma configureDefaultGamma() = 0;
    virtual QString getCalibrationMatrixURL() = 0;
    virtual bool isCalibrationMatrixDownloaded() = 0;
    virtual void setCalibrationMatrixDownloaded(bool value) = 0;
    virtual int getSettleTime() = 0;
};
