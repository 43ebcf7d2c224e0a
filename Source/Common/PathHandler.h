#pragma once

#include "CrossLibraryLinker.h"

#include <QMap>
#include <QString>

#include <string>

// Named resource folders shared by every module of the process.
class PathHandler
{
public:
    using PathMap = QMap<std::string, QString>;

    // A folder that is a symbolic link is stored as its target. Only absolute folders are
    // kept: a relative one would depend on the working folder, so the name is left unset.
    static void setPath(const std::string &name, const QString &path);
    // Empty for a name that was never set.
    static QString getPath(const std::string &name);
    // The file in the named folder (a link's target for a linked file); empty when the folder
    // is not set, so that no caller falls back to the working folder.
    static QString getFile(const std::string &name, const QString &fileName);

private:
    static PathMap mPathMapStorage;
    static CrossLibraryLink<PathMap> mPathMap;
};
