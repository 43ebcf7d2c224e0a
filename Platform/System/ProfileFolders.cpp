/*
 * Decides where installed ICC profiles live and whether a path lies there. Folders are resolved to
 * canonical paths, and containment is a prefix test against a canonical folder ending in '/'.
 * mayName combines these to judge a profile path read from a file, resolving only its folder.
 */
#include "ProfileFolders.h"

#include "UserIccFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QStringList ProfileFolders::systemProfileFolders()
{
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList folders;
    const QStringList dataFolders
        = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &data : dataFolders) {
        // The user's own data folder is skipped here; allProfileFolders adds the user's folder
        // through UserIccFolder instead. cleanPath makes a trailing slash no difference.
        if (QDir::cleanPath(data) != QDir::cleanPath(userData))
            folders << QDir(data).filePath(QStringLiteral("color/icc"));
    }
    return folders;
}

bool ProfileFolders::liesInFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for anything that does not exist, so a missing path or folder is
    // never inside. A folder that is really a file is refused.
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The slash makes the test whole-component: "/x/icc/" is no prefix of "/x/icc2/p.icc". A path
    // equal to the folder itself is not inside it either.
    if (!canonicalFolder.endsWith(QLatin1Char('/')))
        canonicalFolder += QLatin1Char('/');
    return canonicalPath.startsWith(canonicalFolder);
}

bool ProfileFolders::liesInAnyFolder(const QString &path, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (liesInFolder(path, folder))
            return true;
    }
    return false;
}

QStringList ProfileFolders::allProfileFolders()
{
    QStringList found;
    for (const QString &folder : QStringList {UserIccFolder::path()} + systemProfileFolders()) {
        // Folders that do not exist resolve to empty and are dropped. Comparing canonical forms
        // removes duplicates reached through other spellings or links.
        const QString canonical
            = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && !found.contains(canonical))
            found << canonical;
    }
    return found;
}

bool ProfileFolders::mayName(const QString &path, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The clean-path check catches ".", "..", doubled slashes and a trailing slash. For example
    // "/a/./b.icc" cleans to "/a/b.icc" and is refused.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return refuse(QStringLiteral("not a plain absolute path"));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return refuse(QStringLiteral("its folder does not exist"));
    const QStringList allowed = allProfileFolders();
    // Only the folder is resolved. It may be an allowed folder itself or lie below one, such as a
    // subfolder of the user's folder.
    if (allowed.contains(QFileInfo(folder).canonicalFilePath()) || liesInAnyFolder(folder, allowed))
        return true;
    return refuse(QStringLiteral("outside the profile folders"));
}
