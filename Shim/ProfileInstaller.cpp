#include "ProfileInstaller.h"

#include "AtomicFileCopy.h"
#include "IProfileStore.h"
#include "PreviousProfile.h"
#include "ProfileFolders.h"
#include "ProfileInstallTool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ProfileInstaller::ProfileInstaller(IProfileStore &store, const QStringList &systemFolders)
    : m_store(store)
    , m_systemFolders(systemFolders)
{ }

bool ProfileInstaller::installProfileAtPath(
    const QString &path, QString &installedPath, PreviousProfile *previous) const
{
    const QFileInfo source(path);
    if (path.isEmpty() || !source.isFile())
        return false;
    // The bytes checked are the bytes copied, whatever happens to the file meanwhile.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > ProfileInstallTool::kMaxProfileBytes)
        return false;
    QByteArray bytes = file.read(ProfileInstallTool::kMaxProfileBytes + 1);
    if (file.error() != QFileDevice::NoError || !ProfileInstallTool::isRgbDisplayProfile(bytes))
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
    if (!inPlace) {
        if (previous && !previous->setAside(target))
            return false;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly) || !AtomicFileCopy::copy(buffer, target)) {
            if (previous)
                previous->keep();
            return false;
        }
    }
    installedPath = target;
    return true;
}

bool ProfileInstaller::fitsInstalledPath(const QString &path)
{
    return path.toUtf8().size() < kMaxInstalledPathBytes;
}
