/*
 * Declares the wrapper over the DDC library linked with the program, implementing
 * IVessondDDCWrapper. Calls that report a monitor status answer with the Status codes below,
 * translated from the library's by programStatus.
 */
#pragma once

#include "IVessondDDCWrapper.h"

// The DDC library linked with the program.
class VessondDDCWrapper : public IVessondDDCWrapper
{
public:
    // Program status codes of a DDC call.
    enum Status {
        // Also what every library status programStatus does not list becomes.
        StatusUnknown = 0,
        StatusOk = 1,
        // The value 2 has no name here; programStatus returns it unchanged.
        StatusNoCapabilities = 3,
        StatusNotSupported = 4,
        StatusDdcDisabled = 5,
        StatusNotLcd = 6,
        StatusSensorOffScreen = 7,
        StatusTooBright = 8,
        StatusLuminanceUnreachable = 9,
        StatusNoLuminanceControl = 10,
        StatusMccsTooOld = 11,
    };

    bool vessondDDCInit(
        CalTargetDisplayBrolt *patchDisplay, BroltDDCCalibratorThread *calibrator) override;
    int vessondDoPrecalibration(
        int x, int y, float luminance, float xTarget, float yTarget) override;
    int vessondDiscoverMonitor(int x, int y, float xTarget, float yTarget) override;
    int vessondDDCCheckMonitor(int x, int y) override;
    int vessondDDCIsMonitorSupported(int x, int y) override;
    // Returns the library's own result, not a Status.
    int vessondDDCGetMonitorName(int x, int y, char *name) override;
    // True when the library returns nonzero, as with vessondDDCInit and the find, write and init
    // calls.
    bool vessondDDCGetMonitorDirectDeviceID(int x, int y, unsigned long *id) override;
    bool vessondDDCFindMonitor(
        const QString &outputName, const QByteArray &edid, int &x, int &y) override;
    bool vessondDDCReadMonitorControls(
        int x, int y, QVector<QPair<int, quint16>> &controls, QVector<int> &unreadable) override;
    bool vessondDDCWriteMonitorControls(
        int x, int y, const QVector<QPair<int, quint16>> &controls) override;
    void vessondDDCRequestStop(bool stop) override;
    void vessondDDCRequestHalt() override;

    // The library's public status as the program's.
    static int programStatus(int libraryStatus);
};
