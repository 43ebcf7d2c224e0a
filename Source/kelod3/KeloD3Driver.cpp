#include "KeloD3Driver.h"

#include "KeloD3SDKWrapper.h"

// Builds the colorimeter driver over the base driver and forwards the wrapper's matrix list as its
// own signal. Each matrix request first checks that the device is connected and that the wrapper
// is the colorimeter's, then passes the call to that wrapper.
KeloD3Driver::KeloD3Driver(KeloD3SDKWrapper *wrapper, QObject *parent)
    : BroltDriver(wrapper, parent)
{
    // Inside a constructor this class's version runs either way; the qualified name makes that
    // plain.
    KeloD3Driver::registerListeners();
}

KeloD3SDKWrapper *KeloD3Driver::keloWrapper() const
{
    // Null when the base holds a wrapper of another type.
    return dynamic_cast<KeloD3SDKWrapper *>(_wrapper);
}

bool KeloD3Driver::isDeviceConnected(MeasurementDevice device)
{
    // A wrong wrapper type counts as not connected, so the calls after this check never go through
    // a null wrapper.
    return BroltDriver::isDeviceConnected(device) && keloWrapper();
}

bool KeloD3Driver::deviceSupportsAmbient() const
{
    return true;
}

bool KeloD3Driver::getCalibrationMatrices()
{
    if (!isDeviceConnected(DeviceKeloD3))
        return false;
    return keloWrapper()->getCalibrationMatrices();
}

bool KeloD3Driver::getActiveCalibrationMatrix(QString &internalKey)
{
    if (!isDeviceConnected(DeviceKeloD3))
        return false;
    return keloWrapper()->getActiveCalibrationMatrix(internalKey);
}

void KeloD3Driver::registerListeners()
{
    if (KeloD3SDKWrapper *wrapper = keloWrapper())
        connect(wrapper, &KeloD3SDKWrapper::sgFoundCalibrationMatrices, this,
            &KeloD3Driver::sgFoundCalibrationMatrices);
}
