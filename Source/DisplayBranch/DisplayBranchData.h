#pragma once

#include "BaseWizardBranchData.h"
#include "CommonTypes.h"
#include "DeviceProfileTypes.h"
#include "MarskData.h"
#include "PatchMeasurementData.h"
#include "VnxDisplayProfileObject.h"
#include "VnxTypes.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class CxfIO;
class DisplayPreset;
class IBroltSettings;
class IUtilities;
class MonitorInfo;

// The state of one display calibration, shared by reference by every page of the run. The
// run's choices live in the current preset; the run's display profile object and CxF record
// are made on first use.
//
// Copies (the record store takes one) share the presets, the profile object and the record
// with the original; whatever is shared is freed when its last holder lets go, so neither a
// copy's end nor a reset of the original can leave the other with a freed object.
class DisplayBranchData : public BaseWizardBranchData
{
    Q_DECLARE_TR_FUNCTIONS(DisplayBranchData)
public:
    static const int DEFAULT_NUMBER_OF_PATCHES = 33;
    static constexpr double DEFAULT_AMBIENT_LEVEL_LCD = 120.0;
    static constexpr double DEFAULT_AMBIENT_LEVEL_CRT = 90.0;
    static constexpr double DEFAULT_AMBIENT_LEVEL_LAPTOP = 100.0;
    static const QString FLARE_COMPENSATION;
    static const QString MEASURED_WHITE_POINT;
    static const QString MEASURED_LUMINANCE;
    static const QString ON;
    static const QString OFF;
    static const QString PRESET_KEYNAME_DEFAULT;
    static const QString PRESET_KEYNAME_ADVANCED;
    static const QString PRESET_KEYNAME_REC709;
    static const QString PRESET_KEYNAME_NTSC;
    static const QString PRESET_KEYNAME_PAL_SECAM;

    DisplayBranchData(IBroltSettings *settings, IUtilities *utilities);
    DisplayBranchData(const DisplayBranchData &other) = default;
    DisplayBranchData &operator=(const DisplayBranchData &other) = default;
    ~DisplayBranchData() override;

    void reset() override;

    int monitorIndex() const { return _monitorIndex; }
    void setMonitorIndex(int index) { _monitorIndex = index; }
    // Null when the index is outside the monitor list.
    MonitorInfo *getActiveMonitorInfo() const;

    // Built on first use for the then current monitor type.
    QList<DisplayPreset *> &getDisplayPresetList();
    // The first preset whose key matches without regard to case; unknown keys change nothing.
    void setDisplayPreset(const QString &key);
    // Logs "No preset." when none is current.
    bool presetReadOk() const;
    bool hasCurrentPreset() const { return _currentPreset != nullptr; }
    DisplayPreset *currentPreset() const { return _currentPreset; }

    bool doPreCal() const;
    void setPreCal(bool preCal);
    bool doFlareCorrection() const;
    void setFlareCorrection(bool flareCorrection);
    const QString &displayPresetShortName() const;
    const QString &displayPresetName() const;
    WhitePoint whitePoint() const;
    void setWhitePoint(WhitePoint whitePoint);
    bool whitePointValue(PatchMeasurementData &out) const;
    bool setWhitePointValue(PatchMeasurementData &value);
    bool advancedCalibration() const;
    void setAdvancedCalibration(bool advanced);
    double targetLuminance() const;
    void setTargetLuminance(double luminance);
    bool isNativeLuminance() const;
    void setNativeLuminance(bool native);
    AmbientMode ambientLuminanceMode() const;
    void setAmbientLuminanceMode(AmbientMode mode);
    bool manualLuminance() const;
    void setManualLuminance(bool manual);
    bool printSimulation() const;
    void setPrintSimulation(bool printSimulation);

    // The current preset's parameters, rebuilt when a choice changed; null without a preset.
    VnxProfileParams *getProfileParamsRef();
    // The run's object, with the current parameters applied; null when it cannot be made.
    VnxDisplayProfileObject *getDisplayProfileObject();
    // Lets go of the run's object so that the next request makes a fresh one.
    void initDisplayProfileObject();
    // The run's record; never null.
    CxfIO *getCxfIORef();

    QMap<QString, QString> getAttributeMap() const;
    void updateFromAttributeMap(const QMap<QString, QString> &attributes);
    void updateFromProfileRef(VnxProfileParams *params);

    bool settingsShown = true;
    bool displayMatched = false;
    bool ambientMeasured = false;
    bool profileFailed = false;
    // A profile was built in this run.
    bool profileCreated = false;
    bool ddcSucceeded = false;
    bool clipTestPassed = false;
    bool contrastAvailable = false;
    bool patchMeasurementStarted = false;
    bool patchMeasurementInterrupted = false;
    bool deviceReady = false;
    int calibrationStatus = 0;
    MonitorType monitorType = LCD;
    QString originalProfilePath;
    MarskData marskData1;
    MarskData marskData2;
    bool marskFlag1 = false;
    bool recalibrate = false;
    bool marskFlag2 = false;
    QList<PatchMeasurementData> flareMeasurements;
    IBroltSettings *settings;
    IUtilities *utilities;
    double ambientLux = 0.0;
    double measuredLuminance = 0.0;
    // The connected displays in display-list order; the display choice page owns the records.
    QList<MonitorInfo *> monitorsInfo;

private:
    struct PresetStore;

    std::shared_ptr<VnxDisplayProfileObject> _displayProfileObject;
    std::shared_ptr<CxfIO> _cxfIO;
    int _monitorIndex = -1;
    std::shared_ptr<PresetStore> _presets;
    QList<DisplayPreset *> _displayPresets;
    DisplayPreset *_currentPreset = nullptr;
};
