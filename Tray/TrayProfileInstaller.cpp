/*
 * Installs and activates a profile file on one display through the colour library. Each failure
 * becomes a translated message in errorText and a false result.
 */
#include "TrayProfileInstaller.h"

#include "QtUnicodeUtil.h"
#include "VnxDisplayProfile.h"
#include "VnxUniString.h"

#include <QFileInfo>

bool TrayProfileInstaller::installAndActivateProfile(
    const QString &profilePath, int displayIndex, QString &errorText)
{
    // Cleared first so that a success never leaves an earlier message behind.
    errorText.clear();
    if (profilePath.isEmpty())
        return true;
    if (!QFileInfo::exists(profilePath)) {
        errorText = tr("Error trying to install profile %1. File does not exist.").arg(profilePath);
        return false;
    }
    VnxUniString *path = QtUnicodeUtil::createUnicodeStringRef(profilePath);
    if (!path) {
        errorText = tr("Failed to create string ref for : %1.").arg(profilePath);
        return false;
    }
    int status = kVnxNoErr;
    VnxInstallActivateDisplayProfile(path, displayIndex, &status);
    // The string is released before the status is checked, so it is freed on failure as well.
    VnxUniStringRelease(path);
    if (status != kVnxNoErr) {
        errorText = tr("Failed to install profile: %1 on display index: %2. Error Code: %3")
                        .arg(profilePath)
                        .arg(displayIndex)
                        .arg(status);
        return false;
    }
    return true;
}
