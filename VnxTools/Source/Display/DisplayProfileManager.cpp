/*
 * Tracks the profiles of one calibration run for each display: the original it must put back, the
 * new profile it may switch to, and the last one it installed. Installing goes through
 * DisplayProfileUtil, and originals are kept and restored by the DisplayOriginals object, which is
 * either given or owned here. saveOriginalProfileInfo should run before anything is installed, so
 * that the kept original is the display's real starting state. storeNewProfileByName makes the
 * kept original follow a newly activated profile only when that path matches the last successful
 * install.
 */
#include "DisplayProfileManager.h"

#include "DisplayOriginals.h"
#include "DisplayProfileUtil.h"
#include "IDisplayUtility.h"
#include "IMeasurementLogger.h"
#include "IProfileSDKWrapper.h"
#include "Logger.h"
#include "QtUnicodeUtil.h"
#include "RegularFile.h"
#include "TICCProfileManager.h"
#include "UserIccFolder.h"
#include "VnxDisplayProfile.h"
#include "VnxUniString.h"

// _ownOriginals is declared before _originals, so it is built first and its get() is valid when
// _originals falls back to it. When a DisplayOriginals is given, nothing is owned.
DisplayProfileManager::DisplayProfileManager(IDisplayUtility &displayUtility,
    IProfileSDKWrapper *profileWrapper, IMeasurementLogger *logger, DisplayOriginals *originals)
    : _profileManager(std::make_unique<TICCProfileManager>())
    , _displayUtility(displayUtility)
    , _profileWrapper(profileWrapper)
    , _logger(logger)
    , _ownOriginals(originals ? nullptr : std::make_unique<DisplayOriginals>(QString()))
    , _originals(originals ? originals : _ownOriginals.get())
{ }

DisplayProfileManager::~DisplayProfileManager() = default;

QString DisplayProfileManager::GetActiveMonitorProfile(int displayIndex)
{
    return _profileWrapper ? _profileWrapper->getDisplayProfileGetPathWithMonitorIndex(displayIndex)
                           : QString();
}

bool DisplayProfileManager::InstallActivateMonitorProfile(
    const QString &profilePath, int displayIndex)
{
    // A profile saved over a kept original's file: those bytes are ours to replace again.
    _originals->noteOwnFile(profilePath);
    // On failure _installFailure holds the text and the recorded activation stays as it was, so a
    // failed install never makes storeNewProfileByName adopt anything.
    if (!DisplayProfileUtil::installAndActivateProfile(profilePath, displayIndex, _installFailure))
        return false;
    _activatedProfile = profilePath;
    _activatedDisplay = displayIndex;
    return true;
}

QString DisplayProfileManager::installFailure() const
{
    return _installFailure;
}

bool DisplayProfileManager::saveOriginalProfileInfo(int displayIndex)
{
    // What the display had before it was first touched, not what a later call finds (the linear
    // profile installed for measuring).
    if (!_originals->keep(displayIndex))
        return false;
    // The name comes from what was kept, so a second call after the linear profile is installed
    // still gives the first profile.
    _originalProfileName = _originals->originalProfile(displayIndex);
    _displayUtility.saveOriginalProfileName(_originalProfileName);
    // A display kept with an empty original name gives false here even though keep() succeeded.
    return isOriginalProfileStored();
}

QString DisplayProfileManager::originalNotRecorded() const
{
    return _originals->recordFailure();
}

bool DisplayProfileManager::restoreOriginalProfile(
    int displayIndex, const QVector<unsigned short> &)
{
    // Kept originals take priority over a name stored through storeOriginalProfileByName. With
    // neither, nothing needs putting back and the result is true.
    if (_originals->isKept(displayIndex))
        return _originals->restore(displayIndex);
    if (!isOriginalProfileStored())
        return true;
    // Activating the profile loads its LUT too.
    return InstallActivateMonitorProfile(_originalProfileName, displayIndex);
}

bool DisplayProfileManager::storeOriginalProfileByName(const QString &profilePath)
{
    _originalProfileName = profilePath;
    return isOriginalProfileStored();
}

QString DisplayProfileManager::getOriginalProfileName()
{
    return _originalProfileName;
}

bool DisplayProfileManager::isOriginalProfileStored()
{
    return !_originalProfileName.isEmpty();
}

void DisplayProfileManager::storeNewProfileByName(const QString &profilePath)
{
    _newProfileName = profilePath;
    // A new profile that was saved and activated is what the display goes back to from now on.
    if (!profilePath.isEmpty() && profilePath == _activatedProfile)
        _originals->adoptCurrent(_activatedDisplay);
}

bool DisplayProfileManager::restoreNewProfile(int displayIndex, const QVector<unsigned short> &)
{
    if (!isNewProfileStored())
        return false;
    return InstallActivateMonitorProfile(_newProfileName, displayIndex);
}

bool DisplayProfileManager::isNewProfileStored()
{
    return !_newProfileName.isEmpty();
}

bool DisplayProfileManager::getCurrentProfileRef(int displayIndex, QString &profilePath)
{
    unsigned int displayId = 0;
    const int idError = _displayUtility.getCMDisplayIDType(&displayId, displayIndex);
    if (idError != 0) {
        if (_logger)
            _logger->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Could not get display ID type. Error %1").arg(idError));
        return false;
    }
    // The status starts as an error, so a call that never sets it counts as a failure.
    int status = kVnxErrParam;
    VnxUniString *path = VnxDisplayProfileGetPathByIndex(int(displayId), &status);
    const QString text = QtUnicodeUtil::fromUnicodeStringRef(path);
    // The path is released straight after conversion; only the QString copy is used afterwards.
    VnxUniStringRelease(path);
    if (status != kVnxNoErr || text.isEmpty()) {
        if (_logger)
            _logger->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Could not CMGetProfileByAVID. Error %1").arg(status));
        return false;
    }
    profilePath = text;
    return true;
}

QColorSpace DisplayProfileManager::getCGColorSpaceFromCurrentProfile(int displayIndex)
{
    QString profilePath;
    if (getCurrentProfileRef(displayIndex, profilePath)) {
        QByteArray bytes;
        // Reads at most kLargestProfile bytes, following links. A failed read or bytes that are no
        // ICC profile both give an invalid space and fall through to sRGB.
        const QColorSpace space = RegularFile::read(profilePath, UserIccFolder::kLargestProfile,
                                      bytes, nullptr, RegularFile::Links::Follow)
            ? QColorSpace::fromIccProfile(bytes)
            : QColorSpace();
        if (space.isValid())
            return space;
        if (_logger)
            _logger->write(
                QStringLiteral("There was a problem getting the color space for monitor ID %1")
                    .arg(displayIndex));
    } else if (_logger) {
        _logger->write(
            QStringLiteral("There was a problem getting the current monitor Profile with ID %1")
                .arg(displayIndex));
    }
    // The device's own RGB, taken as sRGB here.
    return QColorSpace(QColorSpace::SRgb);
}
