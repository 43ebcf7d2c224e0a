#pragma once

#include "IBacklight.h"

#include <QString>

class IDisplayList;

// The built-in panel's backlight under /sys/class/backlight. Only a built-in output (eDP,
// LVDS, DSI) has one; of several devices the firmware's is preferred, as the kernel advises.
class LinuxBacklight : public IBacklight
{
public:
    explicit LinuxBacklight(
        const IDisplayList &displays, const QString &sysRoot = QStringLiteral("/sys"));

    bool hasBacklight(int displayId) const override;
    bool brightness(int displayId, double &level) const override;
    bool setBrightness(int displayId, double level) override;

private:
    QString deviceFolder() const;
    bool isBuiltIn(int displayId) const;

    const IDisplayList &m_displays;
    QString m_sysRoot;
};
