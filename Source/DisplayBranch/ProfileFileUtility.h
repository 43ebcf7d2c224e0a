#pragma once

#include <QString>

class DisplayBranchData;

// How display profile files are named and where they go: the user's ICC profile folder.
class ProfileFileUtility
{
public:
    static const QString PROFILE_EXTENSION;
    static const QString DEFAULT_NAME_TIME_FORMAT;
    // Used when the user's folder cannot be had: the system's shared ICC folder.
    static const QString FALLBACK_PROFILE_FOLDER;

    // The profile folder, ending in "/", created when missing.
    static QString getProfileBasePath();
    static QString getProfilePath_AppleFramework();
    static QString getProfileFileExtension();
    // <display>_<white point or preset>_<yyyyMMddhhmm>.icc for the run's display and choices.
    static QString profileFileName(const DisplayBranchData &branchData);
    // A typed name made a plain file name in the folder, with ".icc" or its own ".icm".
    static QString removeInvalidCharactersAndChkExtension(const QString &name);
    static bool createDirIfDoesNotExist(const QString &path);
    // The folder followed by the file's name; a name with folders keeps only its last part.
    static QString profileFilePath(const QString &fileName);
    static bool doesProfileExist(const QString &fileName);
    // The short name of a white point in file names: "Native", "D50", "D55", "D75", else "D65".
    static QString whitePointName(int whitePoint);
};
