#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

class BroltDDCCalibratorThread;
class CalTargetDisplayBrolt;

// The DDC library's calls, with its status turned into the program's: 0 unknown or no
// monitor, 1 done, 3 no capabilities, 4 not supported, 5 DDC disabled, 6 not an LCD, 7 the
// instrument is off this monitor, 8 too bright, 9 luminance unreachable, 10 no luminance
// control, 11 MCCS too old. The library has no locks: one thread at a time.
class IVessondDDCWrapper
{
public:
    virtual ~IVessondDDCWrapper() = default;
    virtual bool vessondDDCInit(
        CalTargetDisplayBrolt *patchDisplay, BroltDDCCalibratorThread *calibrator)
        = 0;
    virtual int vessondDoPrecalibration(int x, int y, float luminance, float xTarget, float yTarget)
        = 0;
    virtual int vessondDiscoverMonitor(int x, int y, float xTarget, float yTarget) = 0;
    virtual int vessondDDCCheckMonitor(int x, int y) = 0;
    virtual int vessondDDCIsMonitorSupported(int x, int y) = 0;
    virtual int vessondDDCGetMonitorName(int x, int y, char *name) = 0;
    virtual bool vessondDDCGetMonitorDirectDeviceID(int x, int y, unsigned long *id) = 0;
    // The point by which the calls above reach the monitor of the display on `outputName`
    // with the E-EDID `edid`, in the library's own layout; false when it has no such monitor.
    virtual bool vessondDDCFindMonitor(
        const QString &outputName, const QByteArray &edid, int &x, int &y)
        = 0;
    // The monitor's adjustable controls as (VCP code, value), and in `unreadable` those it
    // gives but did not answer for this time; a control in neither is one it does not give.
    // False without a monitor.
    virtual bool vessondDDCReadMonitorControls(
        int, int, QVector<QPair<int, quint16>> &, QVector<int> &)
    {
        return false;
    }
    // Writes controls read before back; true only when every value took.
    virtual bool vessondDDCWriteMonitorControls(int, int, const QVector<QPair<int, quint16>> &)
    {
        return false;
    }
    // Any thread: true asks the run in the library to end at its next step, and a write of
    // controls to end before its next control; false lets the next one go on.
    virtual void vessondDDCRequestStop(bool) { }
    // Any thread: as a stop, and every request to a monitor fails at once from now on, the
    // run's own putting back included; for a program that ends.
    virtual void vessondDDCRequestHalt() { vessondDDCRequestStop(true); }
};
