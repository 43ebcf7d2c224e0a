#pragma once

// libVessondDDC: adjusts a monitor's own controls over DDC/CI before it is profiled. The whole
// interface is these C functions. All of them run synchronously on the caller's thread
// and must be called from one thread at a time; VessondDDCInit comes first.

#include "CCalTargetDisplayBase.h"
#include "CGenericCalibrator.h"

enum VessondDDC_Status_e {
    DDC_STATUS_UNKNOWN = 0,
    DDC_STATUS_OK = 1,
    DDC_STATUS_NO_CAPABILITIES = 3,
    DDC_STATUS_MCCS_TOO_OLD = 4,
    DDC_STATUS_NOT_SUPPORTED = 5,
    DDC_STATUS_DDC_DISABLED = 6,
    DDC_STATUS_NOT_LCD = 7,
    DDC_STATUS_SENSOR_OFF_SCREEN = 8,
    DDC_STATUS_TOO_BRIGHT = 9,
    DDC_STATUS_LUMINANCE_UNREACHABLE = 10,
    DDC_STATUS_NO_LUMINANCE_CONTROL = 11,
    DDC_STATUS_NO_MONITOR = 12,
};

#define VESSOND_DDC_EXPORT extern "C" __attribute__((visibility("default")))

// Keeps both objects (never deletes them) and takes the monitor inventory. Always 1.
VESSOND_DDC_EXPORT int VessondDDCInit(
    CCalTargetDisplayBase *patchDisplay, CGenericCalibrator *instrument);
// Whether the monitor under the screen point can be adjusted over DDC/CI.
VESSOND_DDC_EXPORT int VessondDDCCheckMonitor(int x, int y);
// The check without its MCCS-version test.
VESSOND_DDC_EXPORT int VessondDDCIsMonitorSupported(int x, int y);
// Finds out which controls of the monitor work; xTarget, yTarget <= 0: no white-point target.
VESSOND_DDC_EXPORT int VessondDiscoverMonitor(int x, int y, double xTarget, double yTarget);
// Drives the monitor's white to `luminance` cd/m2 and, where it can, near the target white.
VESSOND_DDC_EXPORT int VessondDoPrecalibration(
    int x, int y, double luminance, double xTarget, double yTarget);
// Any thread: non-zero asks the discovery or pre-calibration under way to end at its next step,
// its settle waits cut short, as a run without readings ends (the monitor's controls as the
// run found them, status "no monitor"), and a write-back under way to end before its next
// control; later runs and write-backs end at once until it is called with 0. 2 also fails
// every request to a monitor at once, the run's own putting back included: for a program that
// ends and cannot wait for a slow monitor.
VESSOND_DDC_EXPORT void VessondDDCRequestStop(int stop);
// The monitor's name into `name` (at least 40 bytes): 1, or 0 when it is empty.
VESSOND_DDC_EXPORT int VessondDDCGetMonitorName(int x, int y, char *name);
// The system's display id of the monitor: 1, or 0 when no monitor is under the point.
VESSOND_DDC_EXPORT int VessondDDCGetMonitorDirectDeviceID(int x, int y, unsigned long *id);
// The point by which the calls above reach the monitor of one display, in the library's own
// layout of the desktop (which need not be the program's): the display on `output` (its X
// output, or the simulated display's key) with the E-EDID `edid` (its base block decides;
// null or shorter than 128 bytes: a display without one). 1 with the point in `x`, `y`; 0 when
// the library has no such monitor or no point leads to it alone.
VESSOND_DDC_EXPORT int VessondDDCFindMonitor(
    const char *output, const unsigned char *edid, int edidLength, int *x, int *y);

// One monitor control: its VCP code and value (MCCS values are unsigned 16-bit).
struct VessondDDCControl
{
    int code;
    unsigned short value;
};
// Room the control calls need at most.
#define VESSOND_DDC_MAX_CONTROLS 10
// The controls pre-calibration may change (preset, gains, brightness, contrast, backlight), as
// the monitor has them now, into `controls` (room for `capacity`): how many, 0 without a monitor.
// A control that could not be read is left out, whatever the reason.
VESSOND_DDC_EXPORT int VessondDDCReadMonitorControls(
    int x, int y, VessondDDCControl *controls, int capacity);

// What became of reading one control.
enum VessondDDCControlState {
    // `value` is what the monitor has now.
    VESSOND_DDC_CONTROL_READ = 1,
    // The monitor does not give it: it answered "unsupported", or its capabilities leave it out.
    VESSOND_DDC_CONTROL_NOT_OFFERED = 2,
    // Not known now: no reply, a bad checksum, values that drift, a halt; worth asking again.
    VESSOND_DDC_CONTROL_UNREADABLE = 3,
};
struct VessondDDCControlReading
{
    int code;
    unsigned short value; // when read
    int state; // VessondDDCControlState
};
// As VessondDDCReadMonitorControls, with every control it asks for, each with its state, into
// `readings` (room for `capacity`): how many, 0 without a monitor.
VESSOND_DDC_EXPORT int VessondDDCReadMonitorControlStates(
    int x, int y, VessondDDCControlReading *readings, int capacity);
// Writes controls read by VessondDDCReadMonitorControls back, the preset first. 1 only when
// the monitor took every value (it reads back what was written, after the retries); 0 without
// a monitor, when a value did not take, for a code that call never gives (not written), or
// when VessondDDCRequestStop ended the writing between two controls.
VESSOND_DDC_EXPORT int VessondDDCWriteMonitorControls(
    int x, int y, const VessondDDCControl *controls, int count);
