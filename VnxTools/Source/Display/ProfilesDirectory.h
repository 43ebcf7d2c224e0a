#pragma once

#include <QString>

// Where the profiles that come with the application lie: the "Profiles" folder of the program's
// resources and the "Profiles" folder in the application's data folder. The CMYK variants live
// in the data folder and are copied there from the program's folder when first asked for.
class ProfilesDirectory
{
public:
    static const QString LAB_PROFILE;
    static const QString RGB_PROFILE;
    static const QString CMYK_PROFILE;
    static const QString CMYK_1_PROFILE;
    static const QString CMYK_2_PROFILE;
    static const QString CMYK_3_PROFILE;
    static const QString CMYK_4_PROFILE;
    static const QString XYZ_PROFILE;
    static const QString LAB_PREVIEW_PROFILE;
    static const QString CMYK_PREVIEW_PROFILE;
    static const QString LINEAR_DISPLAY_PROFILE;
    static const QString PROFILE_FOLDER_NAME;

    static ProfilesDirectory *getInstance();
    virtual ~ProfilesDirectory();

    // Both end in the separator; empty when the folder cannot be named.
    QString applicationProfilePath() const;
    QString appDataProfilePath() const;

    // True when `targetPath` exists, or when the program's file `fileName` could be copied
    // there (the data profile folder is made first).
    bool copyIfNotFound(const QString &targetPath, const QString &fileName) const;

    // The variant's path in the data folder, copied into place first when missing; the file
    // may still be missing when the program's folder lacks it.
    QString getCMYKPlus1ProfilePath() const;
    QString getCMYKPlus2ProfilePath() const;
    QString getCMYKPlus3ProfilePath() const;
    QString getCMYKPlus4ProfilePath() const;

    // Full paths, empty when their folder cannot be named.
    QString labProfilePath;
    QString rgbProfilePath;
    QString cmykProfilePath;
    QString cmyk1ProfilePath;
    QString cmyk2ProfilePath;
    QString cmyk3ProfilePath;
    QString cmyk4ProfilePath;
    QString xyzProfilePath;
    QString labPreviewProfilePath;
    QString cmykPreviewProfilePath;
    QString linearDisplayProfilePath;

private:
    ProfilesDirectory();
    QString variantPath(const QString &memberPath, const QString &fileName) const;

    static ProfilesDirectory *_instance;
};
