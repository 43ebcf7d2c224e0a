#pragma once

#include "ISleepInhibitor.h"

// Inhibits the screen saver and display sleep through org.freedesktop.ScreenSaver on the
// session bus. Without a bus (or without the service) inhibiting logs and does nothing.
class LinuxSleepInhibitor : public ISleepInhibitor
{
public:
    ~LinuxSleepInhibitor() override;

    bool inhibit(const QString &reason) override;
    void release() override;
    bool isHeld() const override { return m_held; }

private:
    bool m_held = false;
    uint m_cookie = 0;
};
