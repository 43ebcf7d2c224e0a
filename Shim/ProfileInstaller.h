#pragma once

#include <QString>
#include <QStringList>

class IProfileStore;

// Puts a profile file where the system looks for installed profiles: used in place when it
// already lies in the user's or a machine-wide profile folder, otherwise copied into the user's
// profile folder under its own file name, replacing a file of that name.
class ProfileInstaller
{
public:
    // Installed paths longer than this (in UTF-8 bytes, with the terminating zero) are refused.
    static constexpr int kMaxInstalledPathBytes = 1024;

    ProfileInstaller(IProfileStore &store, const QStringList &systemFolders);

    // True when the profile is in place; `installedPath` then names it there. A failed copy
    // leaves whatever the user's folder held before untouched.
    bool installProfileAtPath(const QString &path, QString &installedPath) const;

private:
    static bool fitsInstalledPath(const QString &path);

    IProfileStore &m_store;
    QStringList m_systemFolders;
};
