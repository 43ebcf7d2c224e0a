/*
 * Finds, falls back on and installs display profiles for displays addressed by list index, working
 * over the system's profile store and the video-card gamma tables. Lookups go through
 * defaultProfile, which gives an empty path for any unlisted index, and the two lookup variants
 * build on VnxDisplayProfileGetPathByIndex. Installation follows a strict order: read the file and
 * check its 'vcgt', confirm the display, place the file in the user's folder, then set it as the
 * default and load its table. Each earlier failure returns before anything is changed.
 */
#include "VnxDisplayProfile.h"

#include "GammaTable.h"
#include "IGammaTables.h"
#include "IProfileStore.h"
#include "IccProfileFile.h"
#include "ListedDisplay.h"
#include "StatusOut.h"
#include "SystemServices.h"
#include "UserIccFolder.h"
#include "VnxProfile.h"
#include "VnxUniString.h"
#include "VnxUniStringObject.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString defaultProfile(int displayIndex)
{
    // An unlisted index never reaches the store, so an out-of-range index comes back to the caller
    // as an empty path and kVnxErrNotFound.
    return isListedDisplay(displayIndex)
        ? SystemServices::instance().profileStore().defaultProfile(displayIndex)
        : QString();
}

// Reads the profile once and takes its video-card table (linear without 'vcgt'), so the table
// loaded is the one of the bytes placed; a status code.
int readInstallable(const QString &path, QByteArray &bytes, GammaTable &table)
{
    int result = IccProfileFile::read(path, bytes);
    if (result != kVnxNoErr)
        return result;
    cmsHPROFILE profile = nullptr;
    result = IccProfileFile::open(bytes, profile);
    if (result != kVnxNoErr)
        return result;
    QVector<quint16> values;
    int size = 0;
    result = IccProfileFile::videoCardTable(profile, values, size);
    // The profile is closed before the result is examined, so the handle is released on every
    // path, successful or not.
    cmsCloseProfile(profile);
    // A missing 'vcgt' is not an error: the identity table is loaded instead. Any other failure,
    // such as a wrong table size, passes through and leaves table unchanged.
    if (result == kVnxErrNotFound) {
        table = GammaTables::identity();
        return kVnxNoErr;
    }
    if (result == kVnxNoErr)
        table = values;
    return result;
}

// Puts the profile into the user's folder, never over a different file of the same name; the
// installed path, or empty on failure.
QString placeInUserFolder(const QString &source, const QByteArray &bytes)
{
    const QString folder = SystemServices::instance().profileStore().userProfileFolder();
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(source);
    // Canonical paths of the source's folder and the user folder are compared, so links and
    // relative spellings match. A profile already in the folder is then used in place rather than
    // copied onto itself.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
        return info.absoluteFilePath();
    return UserIccFolder::place(folder, info.fileName(), bytes);
}

} // namespace

VnxUniString *VnxDisplayProfileGetPathByIndex(int displayIndex, int *status)
{
    const QString path = defaultProfile(displayIndex);
    if (path.isEmpty()) {
        setStatus(status, kVnxErrNotFound);
        return nullptr;
    }
    VnxUniString *string = VnxUniStringObject::make(path);
    setStatus(status, string ? kVnxNoErr : kVnxErrMemory);
    return string;
}

VnxUniString *VnxDisplayProfileGetPathWithMonitorIndex(int displayIndex, int *status)
{
    int result = kVnxErrParam;
    VnxUniString *path = VnxDisplayProfileGetPathByIndex(displayIndex, &result);
    // An unlisted display keeps the callee's kVnxErrNotFound. Only a listed display without a
    // default reaches the bundled fallback.
    if (path || !isListedDisplay(displayIndex)) {
        setStatus(status, result);
        return path;
    }
    path = VnxUniStringObject::make(QCoreApplication::applicationDirPath()
        + QStringLiteral("/share/Profiles/sRGB-Profile.icc"));
    // kVnxErrGenericProfile comes with a valid string, which the caller still owns and releases.
    setStatus(status, path ? kVnxErrGenericProfile : kVnxErrMemory);
    return path;
}

VnxProfile *VnxDisplayProfileGetFromIndex(int displayIndex, int *status)
{
    int result = kVnxErrParam;
    VnxUniString *path = VnxDisplayProfileGetPathByIndex(displayIndex, &result);
    // Only a found path is opened. result then carries the open's status, and otherwise the
    // lookup's.
    VnxProfile *profile = path ? VnxProfileFromPathCreate(path, &result) : nullptr;
    // Released whether or not the open succeeded.
    VnxUniStringRelease(path);
    setStatus(status, result);
    return profile;
}

void VnxInstallActivateDisplayProfile(const VnxUniString *path, int displayIndex, int *status)
{
    const QString source = VnxUniStringObject::text(path);
    if (source.isEmpty()) {
        setStatus(status, kVnxErrParam);
        return;
    }
    QByteArray bytes;
    GammaTable table;
    int result = readInstallable(source, bytes, table);
    // The file is checked before the display, so a bad file reports its own error even for an
    // unlisted index.
    if (result == kVnxNoErr && !isListedDisplay(displayIndex))
        result = kVnxErrNotFound;
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return;
    }
    const QString installed = placeInUserFolder(source, bytes);
    // An empty installed path covers both a missing user folder and a failed placement.
    if (installed.isEmpty()) {
        setStatus(status, kVnxErrWrite);
        return;
    }
    SystemServices &services = SystemServices::instance();
    // && runs the steps in order: the gamma table is loaded only after the store accepted the
    // default, and a refusal by either gives kVnxErrSystem.
    const bool ok = services.profileStore().setDefaultProfile(displayIndex, installed)
        && services.gammaTables().setGammaTable(displayIndex, table);
    setStatus(status, ok ? kVnxNoErr : kVnxErrSystem);
}
