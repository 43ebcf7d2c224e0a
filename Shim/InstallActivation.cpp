#include "InstallActivation.h"

#include "IDisplayList.h"
#include "IProfileStore.h"
#include "InstallToolRunner.h"
#include "ProfileInstaller.h"

#include <QCoreApplication>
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
    QString failure;
    const bool toolSucceeded = m_runner.run(installedPath, displayIndex, &failure);
    // Whatever the tool says, the display's default is read back: a tool may exit with 0 and
    // leave the old default, and one killed at its time limit may have made the change all the
    // same.
    const bool isDefault = isDefaultOf(displayIndex, installedPath);
    if (toolSucceeded && isDefault)
        return true;
    if (toolSucceeded)
        failure = notMadeDefault(displayIndex);
    if (toolFailure)
        *toolFailure = failure;
    // A copy made for the new default has no use when the display kept its old one, and the
    // display's default never names a missing file. A file that was there before, even with
    // the same bytes, may be what some display uses.
    if (created && !isDefault)
        QFile::remove(installedPath);
    return false;
}

QString InstallActivation::notMadeDefault(int displayIndex) const
{
    const QString current = m_store.defaultProfile(displayIndex);
    return QCoreApplication::translate("InstallActivation",
        "The install tool %1 reported success, but the new profile did not become the default "
        "profile of display index %2; its default is %3.")
        .arg(QFileInfo(m_runner.toolPath()).fileName(), QString::number(displayIndex),
            current.isEmpty() ? QCoreApplication::translate("InstallActivation", "none") : current);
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
