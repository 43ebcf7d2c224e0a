#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"
#include "PatchMeasurementData.h"
#include "VnxTypes.h"

#include <QString>
#include <QVariantList>

class DisplayBranchData;
class IBroltSettings;

// One named set of calibration choices and the display profile parameters built from them and
// from the run's measured values. The parameters are rebuilt whenever one of those inputs has
// changed since the last build, so a profile never carries a white point, dictionary or
// attribute older than the run's choices.
class DisplayPreset
{
public:
    static constexpr double NATIVE_CONTRAST_RATIO = -1.0;

    DisplayPreset(const QString &name, const QString &shortName, const QString &keyName,
        DisplayBranchData *branchData);
    virtual ~DisplayPreset();

    DisplayPreset(const DisplayPreset &) = delete;
    DisplayPreset &operator=(const DisplayPreset &) = delete;

    // The four standard white points also set their value; other kinds keep the stored value.
    void setWhitePoint(WhitePoint whitePoint);
    // Completes Yxy from XYZ or the reverse, in place, and stores the value.
    bool setWhitePointValue(PatchMeasurementData &value);
    bool whitePointValue(PatchMeasurementData &out);
    // Also rebuilds the parameters.
    void setContrastRatio(double ratio);
    // Null when there is no current preset or the build failed.
    VnxProfileParams *getProfileParamsRef();
    void createProfileParams();

    QString name;
    QString shortName;
    QString keyName;
    DisplayBranchData *branchData;
    WhitePoint whitePoint = WhitePointNone;
    PatchMeasurementData whitePointValueData;
    bool nativeLuminance = false;
    double targetLuminance = 0.0;
    AmbientMode ambientMode = Manual;
    int category = 0;
    bool advancedCalibration = false;
    bool printSimulation = false;
    bool luminanceChoice = false;
    bool flareCorrection = false;
    bool preCal = true;
    bool fixedProfileVersion = false;
    int profileVersion = 2;
    double contrastRatio = NATIVE_CONTRAST_RATIO;

private:
    IBroltSettings *settings() const;
    // Everything the parameters are built from.
    QVariantList buildInputs() const;
    bool buildInto(VnxProfileParams *params);
    void releaseParams();

    VnxProfileParams *profileParams = nullptr;
    QVariantList builtFrom;
};
