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
    // The longest a file name may be where the folder's file system does not say, in bytes.
    static const int LONGEST_NAME_BYTES = 255;
    // What the save adds to the name of the display's profile it replaces, for the copy it
    // keeps: the most the program adds to any name it proposes.
    static const QString KEPT_ORIGINAL_MARK;

    // The profile folder, ending in "/", created when missing.
    static QString getProfileBasePath();
    static QString getProfilePath_AppleFramework();
    static QString getProfileFileExtension();
    // <display>_<white point or preset>_<yyyyMMddhhmm>.icc for the run's display and choices.
    static QString profileFileName(const DisplayBranchData &branchData);
    // The most bytes a file name may have in the profile folder.
    static int longestFileNameBytes();
    // The display's name followed by `rest`, the name shortened at the end of a character as
    // far as the folder's file system needs, with room left for KEPT_ORIGINAL_MARK unless the
    // mark is in `rest` already.
    static QString fittedFileName(
        const QString &displayName, const QString &rest, bool roomForMark = true);
    // A typed name made a plain file name in the folder, with ".icc" or its own ".icm".
    static QString removeInvalidCharactersAndChkExtension(const QString &name);
    static bool createDirIfDoesNotExist(const QString &path);
    // The folder followed by the file's name; a name with folders keeps only its last part.
    static QString profileFilePath(const QString &fileName);
    static bool doesProfileExist(const QString &fileName);
    // The short name of a white point in file names: "Native", "D50", "D55", "D75", else "D65".
    static QString whitePointName(int whitePoint);
};
