#pragma once

#include "CGenericCalibrator.h"
#include "CVesaMonitorBase.h"
#include "DisplayDDCDescriptor.h"

#include <cstdint>
#include <cstdio>
#include <map>

class CCalTargetDisplayBase;

// Drives a monitor's own controls over DDC/CI until its white has the target luminance and,
// where the monitor allows it, a colour-temperature preset close to the target white point.
class CDDC_CalMethods
{
public:
    int DoCalibration();
    int PuckOnScreen();
    int SetAbsoluteLuminance();
    int SetWhitePointNearestPreset();
    int SetWhitePointRGBGains();
    void WaitMillisec(unsigned long milliseconds);

    // One control a run may change, as the monitor has it now; `value` only when it was read.
    struct MonitorSetting
    {
        CVesaMonitorBase::ControlReading reading;
        uint16_t value;
    };
    // Every control a run may change (the backlight too when asked), each read, not offered by
    // the monitor, or not readable this time.
    static std::map<int, MonitorSetting> ReadMonitorSettings(
        CVesaMonitorBase *monitor, bool withBacklight);
    // Writes back what ReadMonitorSettings gave, the preset first. True only when the monitor
    // took every value (it reads back what was written, after the controller's retries); a
    // code that ReadMonitorSettings never gives is not written and counts as a failure. With
    // `stoppable`, a stop asked for ends the writing between two controls, as a failure.
    static bool WriteMonitorSettings(
        CVesaMonitorBase *monitor, const std::map<int, uint16_t> &settings, bool stoppable = false);

    DisplayDDCDescriptor *m_descriptor = nullptr;
    CCalTargetDisplayBase *m_targetDisplay = nullptr;
    CGenericCalibrator *m_calibrator = nullptr;
    CVesaMonitorBase *m_monitor = nullptr;
    double m_xTarget = 0.0;
    double m_yTarget = 0.0;
    double m_luminanceTarget = 0.0;

private:
    dYxy showAndRead(int red, int green, int blue);
    void setControl(int code, int value, int maximum);
    void saveMonitorSettings();
    void restoreMonitorSettings();
    int finish(int status);

    // What the monitor was set to before the run; put back when the run does not succeed.
    std::map<int, uint16_t> m_savedSettings;
    bool m_aborted = false;
};
