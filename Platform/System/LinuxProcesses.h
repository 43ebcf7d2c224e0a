#pragma once

#include "IProcesses.h"
#include "ProcessCounter.h"

// Programs started detached from an argument list, addresses opened by the desktop.
class LinuxProcesses : public IProcesses
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
    int countProcesses(const QString &programName) const override;

private:
    ProcessCounter m_counter;
};
