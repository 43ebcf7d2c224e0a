/*
 * Lists the world's USB devices as descriptions, one per device in the world's order, each field
 * copied; the world is held by reference, so it must outlive this object.
 */
#include "SimulatedUsbDevices.h"

SimulatedUsbDevices::SimulatedUsbDevices(const World &world)
    : m_world(world)
{ }

QList<UsbDeviceDescription> SimulatedUsbDevices::devices() const
{
    QList<UsbDeviceDescription> list;
    for (const World::UsbDevice &device : m_world.usbDevices()) {
        UsbDeviceDescription d;
        d.vendorId = device.vendorId;
        d.productId = device.productId;
        d.manufacturer = device.manufacturer;
        d.product = device.product;
        d.serialNumber = device.serial;
        list.append(d);
    }
    return list;
}
