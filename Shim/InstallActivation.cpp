#include "InstallActivation.h"

#include "IDisplayList.h"
#include "IProfileStore.h"
#include "InstallToolRunner.h"
#include "ProfileInstaller.h"

#include <QFile>
#include <QFileInfo>

InstallActivation::InstallActivation(const IDisplayList &displays, const IProfileStore &store,
    const ProfileInstaller &installer, const InstallToolRunner &runner)
    : m_displays(displays)
    , m_store(store)
    , m_installer(installer)
    , m_runner(runner)
{ }

bool InstallActivation::run(
    const QString &profilePath, int displayIndex, QString *toolFailure) const
{
    if (toolFailure)
        toolFailure->clear();
    if (displayIndex < 0 || displayIndex >= m_displays.displays().size())
        return false;
    QString installedPath;
    bool created = false;
    if (!m_installer.installProfileAtPath(profilePath, installedPath, &created))
        return false;
    if (m_runner.run(installedPath, displayIndex, toolFailure))
        return true;
    // A copy made for the new default has no use when the display kept its old one. A tool
    // killed at its time limit may have made the change all the same: the display's default is
    // read back, so it never names a missing file. A file that was there before, even with the
    // same bytes, may be what some display uses.
    if (created && !isDefaultOf(displayIndex, installedPath))
        QFile::remove(installedPath);
    return false;
}

bool InstallActivation::isDefaultOf(int displayIndex, const QString &path) const
{
    const QString current = m_store.defaultProfile(displayIndex);
    if (current.isEmpty())
        return false;
    const QFileInfo named(current);
    const QFileInfo installed(path);
    if (named.absoluteFilePath() == installed.absoluteFilePath())
        return true;
    // Named through a link or another spelling of the folder.
    const QString canonical = named.canonicalFilePath();
    return !canonical.isEmpty() && canonical == installed.canonicalFilePath();
}
