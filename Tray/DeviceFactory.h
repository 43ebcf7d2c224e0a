#pragma once

#include "CommonTypes.h"

#include <QObject>

class IBroltDriver;

// Makes the instrument drivers of the tray program.
class DeviceFactory : public QObject
{
    Q_OBJECT
public:
    static DeviceFactory *getInstance();

    // A new driver of the colorimeter, whatever the model and edition; the caller owns it.
    IBroltDriver *createDriver(MeasurementDevice device, SolutionEnum edition);

private:
    DeviceFactory() = default;
};
