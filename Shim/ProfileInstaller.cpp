/*
 * Puts a profile where the system looks for installed profiles. The file is read once and its
 * bytes are validated. A file already in a machine-wide folder or the user's profile folder is
 * used in place under its canonical path. Any other file has its validated bytes handed to
 * UserIccFolder::place in the user's folder. The path length is checked before and after placing.
 */
#include "ProfileInstaller.h"

#include "IProfileStore.h"
#include "ProfileFolders.h"
#include "ProfileInstallTool.h"
#include "RegularFile.h"
#include "UserIccFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProfileInstaller::ProfileInstaller(IProfileStore &store, const QStringList &systemFolders)
    : m_store(store)
    , m_systemFolders(systemFolders)
{ }

bool ProfileInstaller::installProfileAtPath(
    const QString &path, QString &installedPath, bool *created) const
{
    // created is reset first, so every false return leaves it false.
    if (created)
        *created = false;
    if (path.isEmpty())
        return false;
    // The bytes checked are the bytes copied, whatever happens to the file meanwhile.
    QByteArray bytes;
    if (!RegularFile::read(
            path, ProfileInstallTool::kMaxProfileBytes, bytes, nullptr, RegularFile::Links::Follow)
        || !ProfileInstallTool::isRgbDisplayProfile(bytes))
        return false;

    const QFileInfo source(path);
    // Machine-wide folders are checked first, so the user's folder is only asked for and created
    // when the file is not already in one of them.
    bool inPlace = ProfileFolders::liesInAnyFolder(path, m_systemFolders);
    QString userFolder;
    if (!inPlace) {
        userFolder = m_store.userProfileFolder();
        // The folder must exist before liesInFolder runs, because a missing folder has no
        // canonical path and would never match.
        if (userFolder.isEmpty() || !QDir().mkpath(userFolder))
            return false;
        inPlace = ProfileFolders::liesInFolder(path, userFolder);
    }
    if (inPlace) {
        // The installed path is the resolved real file, not a link to it.
        const QString target = source.canonicalFilePath();
        if (!fitsInstalledPath(target))
            return false;
        installedPath = target;
        return true;
    }

    // A name too long as it stands is refused before the folder is touched.
    const QString folder = QDir(userFolder).absolutePath();
    if (!fitsInstalledPath(QDir(folder).filePath(source.fileName())))
        return false;
    bool made = false;
    const QString target = UserIccFolder::place(folder, source.fileName(), bytes, nullptr, &made);
    if (target.isEmpty())
        return false;
    // A free name is a little longer than the file's own.
    if (!fitsInstalledPath(target)) {
        // Only a file this call made is removed. An identical file that was already present and
        // reused stays.
        if (made)
            QFile::remove(target);
        return false;
    }
    if (created)
        *created = made;
    installedPath = target;
    return true;
}

bool ProfileInstaller::fitsInstalledPath(const QString &path)
{
    // The comparison is strict because the terminating zero counts. A 1023-byte path passes and a
    // 1024-byte path is refused. Characters such as "é" count as two bytes.
    return path.toUtf8().size() < kMaxInstalledPathBytes;
}
