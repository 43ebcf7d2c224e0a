#include "InstallActivation.h"

#include "IDisplayList.h"
#include "InstallToolRunner.h"
#include "ProfileInstaller.h"

InstallActivation::InstallActivation(const IDisplayList &displays,
    const ProfileInstaller &installer, const InstallToolRunner &runner)
    : m_displays(displays)
    , m_installer(installer)
    , m_runner(runner)
{ }

bool InstallActivation::run(const QString &profilePath, int displayIndex) const
{
    if (displayIndex < 0 || displayIndex >= m_displays.displays().size())
        return false;
    QString installedPath;
    if (!m_installer.installProfileAtPath(profilePath, installedPath))
        return false;
    return m_runner.run(installedPath, displayIndex);
}
