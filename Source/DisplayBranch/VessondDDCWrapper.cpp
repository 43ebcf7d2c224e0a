/*
 * Turns the program's calls into calls of the linked DDC library. Status results go through
 * programStatus into the program's codes, the library's nonzero-or-zero results become bools, and
 * Qt containers are copied to and from the library's own arrays and structs. Stopping and halting
 * both go through the library's single stop request, told apart only by the value passed.
 */
#include "VessondDDCWrapper.h"

#include "BroltDDCCalibratorThread.h"
#include "CalTargetDisplayBrolt.h"

#include <VessondDDC.h>

// Each named library status maps to its program code, and anything else becomes StatusUnknown (0).
// For example, DDC_STATUS_MCCS_TOO_OLD gives StatusMccsTooOld, 11, while an unlisted code gives 0.
int VessondDDCWrapper::programStatus(int libraryStatus)
{
    switch (libraryStatus) {
    case DDC_STATUS_OK:
        return StatusOk;
    case 2:
        return 2; // never produced by the library; passed on as it is
    case DDC_STATUS_NO_CAPABILITIES:
        return StatusNoCapabilities;
    case DDC_STATUS_MCCS_TOO_OLD:
        return StatusMccsTooOld;
    case DDC_STATUS_NOT_SUPPORTED:
        return StatusNotSupported;
    case DDC_STATUS_DDC_DISABLED:
        return StatusDdcDisabled;
    case DDC_STATUS_NOT_LCD:
        return StatusNotLcd;
    case DDC_STATUS_SENSOR_OFF_SCREEN:
        return StatusSensorOffScreen;
    case DDC_STATUS_TOO_BRIGHT:
        return StatusTooBright;
    case DDC_STATUS_LUMINANCE_UNREACHABLE:
        return StatusLuminanceUnreachable;
    case DDC_STATUS_NO_LUMINANCE_CONTROL:
        return StatusNoLuminanceControl;
    default: // unknown, or no monitor
        return StatusUnknown;
    }
}

// A nonzero library result counts as success.
bool VessondDDCWrapper::vessondDDCInit(
    CalTargetDisplayBrolt *patchDisplay, BroltDDCCalibratorThread *calibrator)
{
    return VessondDDCInit(patchDisplay, calibrator) != 0;
}

int VessondDDCWrapper::vessondDoPrecalibration(
    int x, int y, float luminance, float xTarget, float yTarget)
{
    return programStatus(VessondDoPrecalibration(x, y, luminance, xTarget, yTarget));
}

int VessondDDCWrapper::vessondDiscoverMonitor(int x, int y, float xTarget, float yTarget)
{
    return programStatus(VessondDiscoverMonitor(x, y, xTarget, yTarget));
}

int VessondDDCWrapper::vessondDDCCheckMonitor(int x, int y)
{
    return programStatus(VessondDDCCheckMonitor(x, y));
}

int VessondDDCWrapper::vessondDDCIsMonitorSupported(int x, int y)
{
    return programStatus(VessondDDCIsMonitorSupported(x, y));
}

// The library's result is returned as it is, not through programStatus, unlike the other monitor
// queries.
int VessondDDCWrapper::vessondDDCGetMonitorName(int x, int y, char *name)
{
    return VessondDDCGetMonitorName(x, y, name);
}

bool VessondDDCWrapper::vessondDDCGetMonitorDirectDeviceID(int x, int y, unsigned long *id)
{
    return VessondDDCGetMonitorDirectDeviceID(x, y, id) != 0;
}

bool VessondDDCWrapper::vessondDDCFindMonitor(
    const QString &outputName, const QByteArray &edid, int &x, int &y)
{
    // The UTF-8 bytes are held in a local so constData() stays valid for the whole library call.
    // The library writes the monitor's point into x and y.
    const QByteArray output = outputName.toUtf8();
    return VessondDDCFindMonitor(output.constData(),
               reinterpret_cast<const unsigned char *>(edid.constData()), edid.size(), &x, &y)
        != 0;
}

bool VessondDDCWrapper::vessondDDCReadMonitorControls(
    int x, int y, QVector<QPair<int, quint16>> &controls, QVector<int> &unreadable)
{
    // The array is sized to VESSOND_DDC_MAX_CONTROLS and that limit is passed on. The loop walks
    // only the count of entries the library reports.
    VessondDDCControlReading read[VESSOND_DDC_MAX_CONTROLS];
    const int count = VessondDDCReadMonitorControlStates(x, y, read, VESSOND_DDC_MAX_CONTROLS);
    // Both lists are emptied even when nothing is read, so no values from an earlier call remain.
    controls.clear();
    unreadable.clear();
    for (int i = 0; i < count; ++i) {
        // An entry whose state is neither read nor unreadable goes into neither list.
        if (read[i].state == VESSOND_DDC_CONTROL_READ)
            controls.append(qMakePair(read[i].code, quint16(read[i].value)));
        else if (read[i].state == VESSOND_DDC_CONTROL_UNREADABLE)
            unreadable.append(read[i].code);
    }
    // True whenever the library returned any entry, even one it could not read. For example, count
    // 3 with all three unreadable leaves controls empty, puts 3 codes in unreadable, and returns
    // true.
    return count > 0;
}

bool VessondDDCWrapper::vessondDDCWriteMonitorControls(
    int x, int y, const QVector<QPair<int, quint16>> &controls)
{
    // The pairs are copied in order into the library's control records. An empty list is passed as
    // size 0.
    QVector<VessondDDCControl> written;
    for (const auto &control : controls)
        written.append(VessondDDCControl {control.first, control.second});
    return VessondDDCWriteMonitorControls(x, y, written.constData(), written.size()) != 0;
}

void VessondDDCWrapper::vessondDDCRequestStop(bool stop)
{
    // true is passed as 1 and false as 0.
    VessondDDCRequestStop(stop ? 1 : 0);
}

void VessondDDCWrapper::vessondDDCRequestHalt()
{
    // The same stop entry, with 2, a value apart from both plain stop values.
    VessondDDCRequestStop(2);
}
