/*
 * Lists USB devices from sysfs, in name order. Each folder under <sysRoot>/bus/usb/devices with
 * readable hex vendor and product ids becomes one description. Folders without both ids are
 * skipped, such as interface folders. Manufacturer, product and serial are read as plain text, and
 * an unreadable one stays empty.
 */
#include "LinuxUsbDevices.h"

#include <QDir>
#include <QFile>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed()) : QString();
}

bool readId(const QString &path, quint16 &id)
{
    bool ok = false;
    // Parses as hex, so "046d" gives 0x046D. Text that is not hex, or a value above 0xFFFF,
    // returns false and leaves id untouched.
    const uint value = readText(path).toUInt(&ok, 16);
    if (!ok || value > 0xFFFF)
        return false;
    id = quint16(value);
    return true;
}

} // namespace

LinuxUsbDevices::LinuxUsbDevices(const QString &sysRoot)
    : m_sysRoot(sysRoot)
{ }

QList<UsbDeviceDescription> LinuxUsbDevices::devices() const
{
    const QString root = m_sysRoot + QStringLiteral("/bus/usb/devices");
    QList<UsbDeviceDescription> list;
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString folder = root + QLatin1Char('/') + entry;
        UsbDeviceDescription device;
        if (!readId(folder + QStringLiteral("/idVendor"), device.vendorId)
            || !readId(folder + QStringLiteral("/idProduct"), device.productId))
            continue;
        device.manufacturer = readText(folder + QStringLiteral("/manufacturer"));
        device.product = readText(folder + QStringLiteral("/product"));
        device.serialNumber = readText(folder + QStringLiteral("/serial"));
        list.append(device);
    }
    return list;
}
