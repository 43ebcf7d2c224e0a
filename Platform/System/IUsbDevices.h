/*
 * Interface giving the connected USB devices as UsbDeviceDescription values.
 */
#pragma once

#include "UsbDeviceDescription.h"

#include <QList>

class IUsbDevices
{
public:
    virtual ~IUsbDevices() = default;
    virtual QList<UsbDeviceDescription> devices() const = 0;
};
