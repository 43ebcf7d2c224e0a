#include "InstallActivation.h"

#include "IDisplayList.h"
#include "InstallToolRunner.h"
#include "ProfileInstaller.h"

#include <QFile>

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
    bool created = false;
    if (!m_installer.installProfileAtPath(profilePath, installedPath, &created))
        return false;
    if (m_runner.run(installedPath, displayIndex))
        return true;
    // The display keeps its old default; a copy made for the new one has no use. A file that
    // was there before, even with the same bytes, may be what some display uses.
    if (created)
        QFile::remove(installedPath);
    return false;
}
