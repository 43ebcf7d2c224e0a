#pragma once

#include <QString>

// The standard folders of the user and of the maker. Every path ends with "/"; a folder that
// cannot be named is an empty path, never one relative to the working folder.
class FileUtility
{
public:
    static FileUtility *getInstance();

    // The user's data folder, made if missing.
    QString getCommonAppDataPath() const;
    QString getVarnexDataPath() const;
    QString getApplicationDataPath() const;
    // The Logs folder inside the program's data folder, made if missing.
    QString getLoggerPath() const;
    // True when the folder exists or could be made with all missing parents.
    bool createDirIfDoesNotExist(const QString &path) const;

private:
    FileUtility() = default;
};
