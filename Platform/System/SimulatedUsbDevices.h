#pragma once

#include "IUsbDevices.h"

#include "World.h"

// The USB devices the world lists.
class SimulatedUsbDevices : public IUsbDevices
{
public:
    explicit SimulatedUsbDevices(const World &world);

    QList<UsbDeviceDescription> devices() const override;

private:
    const World &m_world;
};
