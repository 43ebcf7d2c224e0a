/*
 * Plain description of one USB device; ids default to zero, strings to empty.
 */
#pragma once

#include <QString>

struct UsbDeviceDescription
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString manufacturer;
    QString product;
    QString serialNumber;
};
