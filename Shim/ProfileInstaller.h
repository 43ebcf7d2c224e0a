#pragma once

#include <QString>
#include <QStringList>

class IProfileStore;

// Puts a profile file where the system looks for installed profiles: used in place when it
// already lies in the user's or a machine-wide profile folder, otherwise copied into the user's
// profile folder under its own file name, or under a free one ("p 2.icc") where a different file
// holds that name; a file there with the same bytes is used as it is. Nothing in the folder is
// replaced. Only an RGB display profile is put in place, so the folder gains no file the install
// tool would refuse.
class ProfileInstaller
{
public:
    // Installed paths longer than this (in UTF-8 bytes, with the terminating zero) are refused.
    static constexpr int kMaxInstalledPathBytes = 1024;

    ProfileInstaller(IProfileStore &store, const QStringList &systemFolders);

    // True when the profile is in place; `installedPath` then names it there, and `created`
    // says whether the installation made that file, so that only such a file is taken away
    // again. A failed copy leaves no file behind.
    bool installProfileAtPath(
        const QString &path, QString &installedPath, bool *created = nullptr) const;

private:
    static bool fitsInstalledPath(const QString &path);

    IProfileStore &m_store;
    QStringList m_systemFolders;
};
