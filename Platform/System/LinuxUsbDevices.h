#pragma once

#include "IUsbDevices.h"

#include <QString>

// The USB devices under /sys/bus/usb/devices (devices only, not their interfaces).
class LinuxUsbDevices : public IUsbDevices
{
public:
    explicit LinuxUsbDevices(const QString &sysRoot = QStringLiteral("/sys"));

    QList<UsbDeviceDescription> devices() const override;

private:
    QString m_sysRoot;
};
