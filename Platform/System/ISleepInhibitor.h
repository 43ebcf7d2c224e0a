#pragma once

#include <QString>

// Keeps the displays awake while a calibration runs.
class ISleepInhibitor
{
public:
    virtual ~ISleepInhibitor() = default;
    virtual bool inhibit(const QString &reason) = 0;
    virtual void release() = 0; // harmless when nothing is held
    virtual bool isHeld() const = 0;
};
