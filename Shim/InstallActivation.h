#pragma once

#include <QString>

class IDisplayList;
class IProfileStore;
class InstallToolRunner;
class ProfileInstaller;

// Installs a profile file and makes it a display's default: the display is checked first, so a
// wrong index touches no file; the file is put in place; the install tool makes the change, which
// counts only once the display's default reads back as that file. When it does not, a file the
// installation created is removed again, unless the display's default names it after all (a tool
// killed after it made the change); nothing else is touched.
class InstallActivation
{
public:
    InstallActivation(const IDisplayList &displays, const IProfileStore &store,
        const ProfileInstaller &installer, const InstallToolRunner &runner);

    // `toolFailure`, when given, says how a failed install tool ended, or that it reported
    // success without the change; empty when the tool was not the cause.
    bool run(const QString &profilePath, int displayIndex, QString *toolFailure = nullptr) const;

private:
    bool isDefaultOf(int displayIndex, const QString &path) const;
    // Why the success a tool reported does not count: the display's default as it reads now.
    QString notMadeDefault(int displayIndex) const;

    const IDisplayList &m_displays;
    const IProfileStore &m_store;
    const ProfileInstaller &m_installer;
    const InstallToolRunner &m_runner;
};
