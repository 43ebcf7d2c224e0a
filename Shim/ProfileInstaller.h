#pragma once

#include <QString>
#include <QStringList>

class IProfileStore;
class PreviousProfile;

// Puts a profile file where the system looks for installed profiles: used in place when it
// already lies in the user's or a machine-wide profile folder, otherwise copied into the user's
// profile folder under its own file name, replacing a file of that name. Only an RGB display
// profile is put in place, so a file the install tool would refuse never replaces another.
class ProfileInstaller
{
public:
    // Installed paths longer than this (in UTF-8 bytes, with the terminating zero) are refused.
    static constexpr int kMaxInstalledPathBytes = 1024;

    ProfileInstaller(IProfileStore &store, const QStringList &systemFolders);

    // True when the profile is in place; `installedPath` then names it there. A failed copy
    // leaves whatever the user's folder held before untouched. With `previous`, the file a copy
    // replaced is kept until the caller keeps or takes back the installation.
    bool installProfileAtPath(
        const QString &path, QString &installedPath, PreviousProfile *previous = nullptr) const;

private:
    static bool fitsInstalledPath(const QString &path);

    IProfileStore &m_store;
    QStringList m_systemFolders;
};
