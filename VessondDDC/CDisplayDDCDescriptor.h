#pragma once

#include "CGenericCalibrator.h"
#include "DisplayDDCDescriptor.h"

#include <string>

class CCalTargetDisplayBase;
class CVesaMonitorBase;

// The library's internal outcome of discovery and pre-calibration.
enum CDisplayDDCDescriptor_Status_e {
    DDC_RESULT_OK = 1,
    DDC_RESULT_SENSOR_OFF_SCREEN = 2,
    DDC_RESULT_NOT_SUPPORTED = 3,
    DDC_RESULT_TOO_BRIGHT = 4,
    DDC_RESULT_LUMINANCE_UNREACHABLE = 5,
    DDC_RESULT_NO_LUMINANCE_CONTROL = 6,
    DDC_RESULT_OTHER = 8,
};

// Finds out which of a monitor's DDC/CI controls work and how the monitor behaves, with
// patches and readings through the program's callbacks, and keeps the result per monitor.
class CDisplayDDCDescriptor
{
public:
    CDisplayDDCDescriptor();

    int DiscoverAll(float xTarget, float yTarget);
    int PuckOnScreen();
    void PrintDescriptorReport();
    int ReadDDCDiscovery(DisplayDDCDescriptor *destination);
    void SaveDDCDiscovery();
    void GetDDCDiscoveryFilename(char *path, int size);
    int ResetToKnownState();
    void SaveControls();
    void RestoreControls();
    void DiscoverColorTemperatureAdjustMethod();
    void DiscoverColorTemperaturePresets();
    void DiscoverRGBGains();
    void DiscoverRGBBiasControls();
    void DiscoverResetControls();
    int DiscoverLuminanceControl();
    int DiscoverSaturationValue();
    int DiscoverColorAdditivity();
    void MeasurePhotometry();
    void TestAdditivity();
    void DiscoverGammaMethod();
    double MeasureContrastRatio();

    DisplayDDCDescriptor m_record;
    CCalTargetDisplayBase *m_targetDisplay = nullptr;
    CGenericCalibrator *m_calibrator = nullptr;
    CVesaMonitorBase *m_monitor = nullptr;
    double m_contrastRatios[256] = {};
    char m_displayableName[2048] = {};
    bool m_aborted = false; // a reading failed during this discovery

    // The E-EDID fingerprint of the monitor object.
    uint64_t monitorFingerprint() const;

private:
    dYxy showAndRead(int red, int green, int blue);
    bool readable(int code, uint16_t *current = nullptr, uint16_t *maximum = nullptr);
    std::string logPath(const char *suffix) const;
};
