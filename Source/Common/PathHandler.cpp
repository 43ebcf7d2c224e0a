/*
 * Keeps named folders in one map reached through a CrossLibraryLink over local storage. Symbolic
 * links are replaced by their targets both when a folder is set and when a file is looked up.
 */
#include "PathHandler.h"

#include <QDir>
#include <QFileInfo>

PathHandler::PathMap PathHandler::mPathMapStorage;
CrossLibraryLink<PathHandler::PathMap> PathHandler::mPathMap(
    "PathHandler", &PathHandler::mPathMapStorage);

namespace {
QString linkTargetOrSelf(const QString &path)
{
    const QFileInfo info(path);
    // A broken link fails exists() and keeps its own path.
    return info.exists() && info.isSymLink() ? info.symLinkTarget() : path;
}
} // namespace

void PathHandler::setPath(const std::string &name, const QString &path)
{
    // An empty or relative path also erases any earlier entry for that name.
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        mPathMap->remove(name);
        return;
    }
    mPathMap->insert(name, linkTargetOrSelf(path));
}

QString PathHandler::getPath(const std::string &name)
{
    return mPathMap->value(name);
}

QString PathHandler::getFile(const std::string &name, const QString &fileName)
{
    const QString folder = getPath(name);
    if (folder.isEmpty())
        return QString();
    return linkTargetOrSelf(folder + QLatin1Char('/') + fileName);
}
