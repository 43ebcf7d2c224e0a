#include "ProfileInstaller.h"

#include "AtomicFileCopy.h"
#include "IProfileStore.h"
#include "ProfileFolders.h"

#include <QDir>
#include <QFileInfo>

ProfileInstaller::ProfileInstaller(IProfileStore &store, const QStringList &systemFolders)
    : m_store(store)
    , m_systemFolders(systemFolders)
{ }

bool ProfileInstaller::installProfileAtPath(const QString &path, QString &installedPath) const
{
    const QFileInfo source(path);
    if (path.isEmpty() || !source.isFile())
        return false;

    bool inPlace = ProfileFolders::liesInAnyFolder(path, m_systemFolders);
    QString userFolder;
    if (!inPlace) {
        userFolder = m_store.userProfileFolder();
        if (userFolder.isEmpty() || !QDir().mkpath(userFolder))
            return false;
        inPlace = ProfileFolders::liesInFolder(path, userFolder);
    }

    const QString target = inPlace ? source.canonicalFilePath()
                                   : QDir(userFolder).absoluteFilePath(source.fileName());
    if (!fitsInstalledPath(target))
        return false;
    if (!inPlace && !AtomicFileCopy::copy(path, target))
        return false;
    installedPath = target;
    return true;
}

bool ProfileInstaller::fitsInstalledPath(const QString &path)
{
    return path.toUtf8().size() < kMaxInstalledPathBytes;
}
