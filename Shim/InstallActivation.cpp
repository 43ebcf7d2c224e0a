#include "InstallActivation.h"

#include "IDisplayList.h"
#include "InstallToolRunner.h"
#include "PreviousProfile.h"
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
    PreviousProfile previous;
    if (!m_installer.installProfileAtPath(profilePath, installedPath, &previous))
        return false;
    if (m_runner.run(installedPath, displayIndex))
        return true;
    // The display keeps its old default, so the folder keeps the file that default may name.
    previous.restore();
    return false;
}
