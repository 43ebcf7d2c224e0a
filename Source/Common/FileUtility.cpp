/*
 * Builds nested folders by appending, in order, the generic data location, the company name, the
 * application creator name and Logs. An empty level makes every level below it empty, and each
 * non-empty path ends in "/". getLoggerPath creates every missing parent through mkpath.
 * getVarnexDataPath and getApplicationDataPath create nothing.
 */
#include "FileUtility.h"

#include "AppModel.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString withSeparator(const QString &path)
{
    // An empty path stays empty instead of becoming "/", the root.
    return path.isEmpty() ? QString() : path + QLatin1Char('/');
}
} // namespace

FileUtility *FileUtility::getInstance()
{
    static FileUtility instance;
    return &instance;
}

QString FileUtility::getCommonAppDataPath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A relative location is rejected so that no path resolves against the working folder.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QString();
    createDirIfDoesNotExist(folder);
    return withSeparator(folder);
}

QString FileUtility::getVarnexDataPath() const
{
    const QString common = getCommonAppDataPath();
    return common.isEmpty() ? QString() : withSeparator(common + AppModel::companyName());
}

QString FileUtility::getApplicationDataPath() const
{
    const QString maker = getVarnexDataPath();
    return maker.isEmpty() ? QString() : withSeparator(maker + AppModel::applicationCreatorName());
}

QString FileUtility::getLoggerPath() const
{
    // Named through the company and program rather than the application's own names, so that
    // the tray program, which names itself differently, logs into the same folder.
    const QString application = getApplicationDataPath();
    if (application.isEmpty())
        return QString();
    const QString folder = application + QStringLiteral("Logs");
    createDirIfDoesNotExist(folder);
    return withSeparator(folder);
}

bool FileUtility::createDirIfDoesNotExist(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // mkpath also creates missing parents, for example the company and program folders above Logs.
    return QDir(path).exists() || QDir().mkpath(path);
}
