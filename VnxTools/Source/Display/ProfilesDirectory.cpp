/*
 * Works out where the bundled colour profiles lie and hands out their paths through one shared
 * object, made on the first getInstance() call. The constructor fixes every path once: the four
 * CMYK variants in the application data "Profiles" folder, the rest in the program's resource
 * "Profiles" folder. Each getCMYKPlusN call goes through variantPath() and copyIfNotFound(), which
 * copies the program's file into the data folder when the target is missing. Any path is empty
 * when its folder cannot be named.
 */
#include "ProfilesDirectory.h"

#include "AtomicFile.h"
#include "FileUtility.h"
#include "RegularFile.h"
#include "SystemPaths.h"
#include "UserIccFolder.h"

#include <QDir>
#include <QFileInfo>

// File names only. Each is joined to a folder by fileIn(), so none may start with a separator.
const QString ProfilesDirectory::LAB_PROFILE = QStringLiteral("Lab-Profile.icm");
const QString ProfilesDirectory::RGB_PROFILE = QStringLiteral("sRGB-Profile.icc");
const QString ProfilesDirectory::CMYK_PROFILE = QStringLiteral("CMYK-Profile.icc");
const QString ProfilesDirectory::CMYK_1_PROFILE = QStringLiteral("CMYK_1-Profile.icc");
const QString ProfilesDirectory::CMYK_2_PROFILE = QStringLiteral("CMYK_2-Profile.icc");
const QString ProfilesDirectory::CMYK_3_PROFILE = QStringLiteral("CMYK_3-Profile.icc");
const QString ProfilesDirectory::CMYK_4_PROFILE = QStringLiteral("CMYK_4-Profile.icc");
const QString ProfilesDirectory::XYZ_PROFILE = QStringLiteral("XYZ-Profile.icc");
const QString ProfilesDirectory::LAB_PREVIEW_PROFILE = QStringLiteral("labpreview.icc");
const QString ProfilesDirectory::CMYK_PREVIEW_PROFILE = QStringLiteral("cmykPreview.icc");
const QString ProfilesDirectory::LINEAR_DISPLAY_PROFILE
    = QStringLiteral("Varnex_LinearProfile.icc");
const QString ProfilesDirectory::PROFILE_FOLDER_NAME = QStringLiteral("Profiles");

// Made by the first getInstance() call and kept from then on; nothing here deletes it.
ProfilesDirectory *ProfilesDirectory::_instance = nullptr;

namespace {
// A file in `folder`, or nothing when the folder is unknown: never a name relative to the
// working folder.
QString fileIn(const QString &folder, const QString &fileName)
{
    // Both folders end in a separator, so plain joining is enough: "…/share/Profiles/" +
    // "XYZ-Profile.icc" gives "…/share/Profiles/XYZ-Profile.icc".
    return folder.isEmpty() ? QString() : folder + fileName;
}
} // namespace

ProfilesDirectory *ProfilesDirectory::getInstance()
{
    if (!_instance)
        _instance = new ProfilesDirectory;
    return _instance;
}

// Each folder is asked for once. A folder that cannot be named at this point leaves its members
// empty for the object's whole life.
ProfilesDirectory::ProfilesDirectory()
{
    const QString program = applicationProfilePath();
    const QString data = appDataProfilePath();
    labProfilePath = fileIn(program, LAB_PROFILE);
    rgbProfilePath = fileIn(program, RGB_PROFILE);
    cmykProfilePath = fileIn(program, CMYK_PROFILE);
    cmyk1ProfilePath = fileIn(data, CMYK_1_PROFILE);
    cmyk2ProfilePath = fileIn(data, CMYK_2_PROFILE);
    cmyk3ProfilePath = fileIn(data, CMYK_3_PROFILE);
    cmyk4ProfilePath = fileIn(data, CMYK_4_PROFILE);
    xyzProfilePath = fileIn(program, XYZ_PROFILE);
    labPreviewProfilePath = fileIn(program, LAB_PREVIEW_PROFILE);
    cmykPreviewProfilePath = fileIn(program, CMYK_PREVIEW_PROFILE);
    linearDisplayProfilePath = fileIn(program, LINEAR_DISPLAY_PROFILE);
}

ProfilesDirectory::~ProfilesDirectory() = default;

// Goes through QDir::toNativeSeparators, so on Windows the trailing separator is a backslash.
QString ProfilesDirectory::applicationProfilePath() const
{
    // The program's resources lie in the share folder beside the executable.
    const QString resources = SystemPaths::resourceFolder();
    if (resources.isEmpty())
        return QString();
    return QDir::toNativeSeparators(
        resources + QLatin1Char('/') + PROFILE_FOLDER_NAME + QLatin1Char('/'));
}

QString ProfilesDirectory::appDataProfilePath() const
{
    const QString data = FileUtility::getInstance()->getApplicationDataPath();
    // Unlike applicationProfilePath(), the separators are left as getApplicationDataPath() gives
    // them.
    return data.isEmpty() ? QString() : data + PROFILE_FOLDER_NAME + QLatin1Char('/');
}

bool ProfilesDirectory::copyIfNotFound(const QString &targetPath, const QString &fileName) const
{
    // Any existing entry with that name counts as success; its kind and contents are not checked.
    if (!targetPath.isEmpty() && QFileInfo::exists(targetPath))
        return true;
    const QString dataFolder = appDataProfilePath();
    const QString source = fileIn(applicationProfilePath(), fileName);
    // The data folder is made before the copy, because AtomicFile::create writes into it. An empty
    // target or source gives false without touching the disk.
    if (targetPath.isEmpty() || dataFolder.isEmpty() || !QDir().mkpath(dataFolder)
        || source.isEmpty())
        return false;
    // A copy that did not happen is a failure: the caller would otherwise be handed a path to
    // a file that is not there. Whatever took the name meanwhile stays.
    QByteArray bytes;
    // The source is read following links, up to UserIccFolder::kLargestProfile bytes. A missing,
    // oversized or unreadable source, or a failed write, gives false.
    return RegularFile::read(
               source, UserIccFolder::kLargestProfile, bytes, nullptr, RegularFile::Links::Follow)
        && AtomicFile::create(targetPath, bytes);
}

// The result of the copy is not checked. The caller gets the member's path even when the file is
// still missing, and an empty path when the data folder is unknown.
QString ProfilesDirectory::variantPath(const QString &memberPath, const QString &fileName) const
{
    copyIfNotFound(memberPath, fileName);
    return memberPath;
}

QString ProfilesDirectory::getCMYKPlus1ProfilePath() const
{
    return variantPath(cmyk1ProfilePath, CMYK_1_PROFILE);
}

QString ProfilesDirectory::getCMYKPlus2ProfilePath() const
{
    return variantPath(cmyk2ProfilePath, CMYK_2_PROFILE);
}

QString ProfilesDirectory::getCMYKPlus3ProfilePath() const
{
    return variantPath(cmyk3ProfilePath, CMYK_3_PROFILE);
}

QString ProfilesDirectory::getCMYKPlus4ProfilePath() const
{
    return variantPath(cmyk4ProfilePath, CMYK_4_PROFILE);
}
