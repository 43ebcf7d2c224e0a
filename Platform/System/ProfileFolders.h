#pragma once

#include <QString>
#include <QStringList>

// Where profiles already count as installed, and whether a file lies in such a folder.
class ProfileFolders
{
public:
    // The machine-wide profile folders: "color/icc" under each XDG data folder but the user's own.
    static QStringList systemProfileFolders();

    // True when `path` names an existing entry below `folder`. Both are resolved first (symbolic
    // links, "." and "..") and compared whole path components at a time, so "/x/icc2/p.icc" does
    // not lie in "/x/icc".
    static bool liesInFolder(const QString &path, const QString &folder);

    // True when `path` lies in any of `folders`.
    static bool liesInAnyFolder(const QString &path, const QStringList &folders);

    // The user's profile folder and the machine-wide ones, resolved, without those that do not
    // exist.
    static QStringList allProfileFolders();

    // True when `path`, read from a file, may name a profile: absolute, clean (no "." or ".."
    // parts), its folder in allProfileFolders(). The file need not exist; its name is not
    // resolved, so a link there is left for the reader to refuse. `why` says otherwise.
    static bool mayName(const QString &path, QString *why = nullptr);
};
