/*
 * Finds the machine-wide ICC profile folders and tells whether a file lies inside a given folder
 * once links are resolved. systemProfileFolders builds the folder list, and liesInAnyFolder
 * applies liesInFolder to each folder in a list.
 */
#include "ProfileFolders.h"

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
        // The comparison is made on cleaned paths, so a trailing slash or a "." part does not hide
        // the user's own data folder, which is never counted as machine-wide.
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
    // canonicalFilePath is empty for a path that does not exist, so a missing file or folder never
    // matches.
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Without the slash, "/x/icc2/p.icc" would count as lying in "/x/icc". Files in nested
    // subfolders also match.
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
