#include "DisplaySavePageModel.h"

#include "AtomicFile.h"
#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "FileUtility.h"
#include "GammaMapper.h"
#include "IBroltSettings.h"
#include "IDeviceProfileRecordManager.h"
#include "IDisplayProfileManager.h"
#include "IDisplayUtility.h"
#include "IMeasurementLogger.h"
#include "IProfileCreateThread.h"
#include "IUtilities.h"
#include "Logger.h"
#include "MonitorInfo.h"
#include "OutsideText.h"
#include "PatchMeasurementData.h"
#include "ProfileFileUtility.h"
#include "RegularFile.h"
#include "UserIccFolder.h"
#include "Utilities.h"
#include "WhitePointMapper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>

namespace {
const int REMINDER_OFF = -1;

QString number(double value)
{
    return QString::number(value);
}

// The bytes of `source` written to `target` in one step: the target is either the whole copy
// or what it was before.
bool replaceWithCopy(const QString &source, const QString &target, QString &error)
{
    QByteArray bytes;
    if (!RegularFile::read(source, UserIccFolder::kLargestProfile, bytes, &error))
        return false;
    return AtomicFile::write(target, bytes,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther,
        &error);
}

// Whether the file at `path` (through a link too) holds the bytes of the regular file `copy`.
bool holdsSameBytes(const QString &path, const QString &copy)
{
    QByteArray there;
    QByteArray kept;
    return RegularFile::read(
               path, UserIccFolder::kLargestProfile, there, nullptr, RegularFile::Links::Follow)
        && RegularFile::read(copy, UserIccFolder::kLargestProfile, kept) && there == kept;
}
} // namespace

DisplaySavePageModel::DisplaySavePageModel(IWizardPageModel *baseModel,
    DisplayBranchData &branchData, IProfileCreateThread &profileCreateThread,
    IBroltSettings *settings, IDisplayProfileManager *profileManager,
    IDisplayUtility *displayUtility, IDeviceProfileRecordManager &recordManager,
    IUtilities *utilities, IMarskDriver *marskDriver, IVnxLaptopIFSDKWrapper *laptopWrapper,
    IMeasurementLogger *logger)
    : _baseModel(baseModel)
    , _branchData(branchData)
    , _profileCreateThread(profileCreateThread)
    , _settings(settings)
    , _profileManager(profileManager)
    , _recordManager(recordManager)
    , _displayUtility(displayUtility)
    , _utilities(utilities)
    , _marskDriver(marskDriver)
    , _laptopWrapper(laptopWrapper)
    , _logger(logger)
{ }

DisplaySavePageModel::~DisplaySavePageModel() = default;

bool DisplaySavePageModel::shouldShowPage(PageAction pageAction)
{
    return _baseModel ? _baseModel->shouldShowPage(pageAction) : true;
}

void DisplaySavePageModel::registerListeners()
{
    // The page is shown again after Try Again or Back: each result and each completion must
    // still be handled once.
    if (auto *base = dynamic_cast<QObject *>(_baseModel))
        connect(base, SIGNAL(sgPageCompleted(PageAction)), this,
            SIGNAL(sgPageCompleted(PageAction)), Qt::UniqueConnection);
    if (auto *thread = dynamic_cast<QObject *>(&_profileCreateThread))
        connect(thread, SIGNAL(sgProfileCreationComplete(bool)), this,
            SLOT(onProfileCreationComplete(bool)), Qt::UniqueConnection);
}

void DisplaySavePageModel::onPageShown(PageAction pageAction)
{
    registerListeners();
    emit sgSetWizardButtonState(false, false);
    if (_utilities) {
        _utilities->activateScreenSaver();
        if (pageAction == PageActionNext)
            _utilities->restoreAeroState();
    }
    emit sgShowCalibrateButton(
        _branchData.monitorType == LCD_MARSK || _branchData.monitorType == LAPTOP_MARSK);
    emit sgSetReminder(getReminder());
}

void DisplaySavePageModel::onPreviousPageClicked() { }

void DisplaySavePageModel::onNextPageClicked()
{
    launchTrayIfRequired();
}

void DisplaySavePageModel::onVisualCheck(int) { }

void DisplaySavePageModel::onSetReminder(int choice)
{
    const int days = choice < 0 ? REMINDER_OFF : (choice + 1) * 7;
    _branchData.reminder = days;
    if (MonitorInfo *monitor = _branchData.getActiveMonitorInfo())
        _recordManager.updateDisplaySpecificSetting(
            QStringLiteral("Reminder"), QVariant(days), monitor->monitorDisplayName);
}

int DisplaySavePageModel::getReminder()
{
    const DeviceProfileRecord record
        = _recordManager.getDeviceProfileRecord(DeviceTypeDisplay, _branchData.deviceName, {});
    if (record.reminder != 0)
        return record.reminder;
    onSetReminder(0);
    return _branchData.reminder;
}

QString DisplaySavePageModel::getDefaultProfileName()
{
    return _branchData.profileName;
}

QString DisplaySavePageModel::fileErrorMessage(const QString &profilePath, const QString &reason)
{
    // The writer ends its reason with the system's words for the error. Another name cannot
    // help on a full disk.
    const QFileInfo profile(profilePath);
    for (const int full : {ENOSPC, EDQUOT}) {
        if (reason.endsWith(QStringLiteral(": ") + qt_error_string(full)))
            return tr("Unable to save the profile %1: the disk that holds the folder %2 is full. "
                      "Make room on it, then click \"Save\" again; the name can stay as it is.")
                .arg(profile.fileName(), QDir::toNativeSeparators(profile.absolutePath()));
    }
    return tr("Unable to save the profile as %1: %2. Please enter another profile name and "
              "click \"Save\" again.")
        .arg(profilePath, reason);
}

QString DisplaySavePageModel::keptProfilesFolder()
{
    // Empty when the program has no data folder: never a folder relative to the working one.
    const QString data = FileUtility::getInstance()->getApplicationDataPath();
    return data.isEmpty() ? QString() : data + QStringLiteral("Kept Profiles");
}

QString DisplaySavePageModel::keptProfilePath(const QString &profilePath)
{
    // A name of its own: installing the kept copy puts it into the profile folder under its
    // file name, which must not be the new profile's.
    const QString folder = keptProfilesFolder();
    if (folder.isEmpty())
        return QString();
    const QFileInfo profile(profilePath);
    // A name typed to the file system's limit is shortened to take the mark: a copy that cannot
    // be made would leave the original to be written over.
    return folder + QLatin1Char('/')
        + ProfileFileUtility::fittedFileName(profile.completeBaseName(),
            ProfileFileUtility::KEPT_ORIGINAL_MARK + QLatin1Char('.') + profile.suffix(), false);
}

void DisplaySavePageModel::keepOriginalIfOverwritten(const QString &newProfilePath)
{
    // An earlier attempt of this page may already have put the original back in its place.
    const QString earlier = _overwrittenOriginal;
    _overwrittenOriginal.clear();
    _keptOriginal.clear();
    const QString stored = _profileManager ? _profileManager->getOriginalProfileName() : QString();
    const QString target = QFileInfo(newProfilePath).absoluteFilePath();
    const bool overwritten = (!stored.isEmpty() && QFileInfo(stored).absoluteFilePath() == target)
        || (!_branchData.originalProfilePath.isEmpty()
            && QFileInfo(_branchData.originalProfilePath).absoluteFilePath() == target)
        || earlier == target;
    if (!overwritten || !QFileInfo(target).isFile())
        return;
    // The build is about to write over the original's file: until it is done, bytes there
    // that are not the original's are the program's.
    DisplayOriginals::noteWritingOwnFile(target);

    const QString folder = keptProfilesFolder();
    const QString kept = keptProfilePath(target);
    QString error;
    if (folder.isEmpty()) {
        error = QStringLiteral("the program has no data folder");
    } else if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error = QStringLiteral("cannot make %1").arg(folder);
    } else if (earlier != target || !QFileInfo(kept).isFile()) {
        // A copy this page made before is the original still: the file in its place may be
        // a new profile that could not be taken back.
        QString why;
        if (!replaceWithCopy(target, kept, why))
            error = QStringLiteral("cannot copy to %1 (%2)").arg(kept, why);
    }
    if (!error.isEmpty()) {
        // The user chose to replace the file; the build goes on without a copy.
        log(QStringLiteral("Could not keep the original profile %1: %2").arg(target, error));
        return;
    }
    _overwrittenOriginal = target;
    _keptOriginal = kept;
    if (_profileManager)
        _profileManager->storeOriginalProfileByName(kept);
    // The before-and-after page asks the display utility for the original.
    if (_displayUtility)
        _displayUtility->saveOriginalProfileName(kept);
}

void DisplaySavePageModel::onCreateProfile(QString fullPath)
{
    if (_buildRunning)
        return;
    _branchData.profileName = QFileInfo(fullPath).fileName();
    _branchData.profilePath = fullPath;

    if (_settings && _settings->isDataGenerationSkipped()) {
        log(QStringLiteral("Skipping profile generation."));
        // Only a profile that is there can be recorded and installed.
        _buildRunning = true;
        handleResult(QFileInfo(fullPath).isFile(), QString());
        return;
    }

    keepOriginalIfOverwritten(fullPath);
    log(parameterLine());
    _buildRunning = true;
    // From here until the result the worker owns the profile object, its parameters and the
    // record: nothing below reads them.
    _profileCreateThread.startCreateDisplayProfileThread(_branchData);
    emit sgSetReminder(getReminder());
    emit sgRecalculatePageNumbers();
}

QString DisplaySavePageModel::parameterLine() const
{
    PatchMeasurementData white;
    const bool hasWhite = _branchData.whitePointValue(white);
    QString xyz;
    QString yxy;
    if (hasWhite && white.isXYZDataAvailable())
        xyz = QStringLiteral(" XYZ ") + number(white.xyz[0]) + QLatin1Char(' ')
            + number(white.xyz[1]) + QLatin1Char(' ') + number(white.xyz[2]);
    if (hasWhite && white.isYxyValueAvailable())
        yxy = QStringLiteral(" Yxy ") + number(white.yxy[0]) + QLatin1Char(' ')
            + number(white.yxy[1]) + QLatin1Char(' ') + number(white.yxy[2]);
    const QString whiteName
        = QString::fromLatin1(WhitePointMapper::whitePointMapper.value(_branchData.whitePoint()));
    const QString gammaName = _settings
        ? QString::fromLatin1(GammaMapper::gammaMapper.value(_settings->getGamma()))
        : QString();
    // Put together piece by piece, so that a "%" in the profile's name stays as typed.
    return QStringLiteral("Generating profile ") + _branchData.profileName
        + QStringLiteral(" with: WP[") + whiteName + QLatin1Char(',') + xyz + yxy
        + QStringLiteral("] Luminance[Targ ") + number(_branchData.targetLuminance())
        + QStringLiteral("/Meas ") + number(_branchData.measuredLuminance)
        + QStringLiteral("] Ambient[Meas ") + number(_branchData.ambientLux)
        + QStringLiteral("] Gamma[") + gammaName + QStringLiteral("] PrintMatch[")
        + QString::number(_branchData.printSimulation() ? 1 : 0) + QStringLiteral("] Flare[")
        + QString::number(_branchData.doFlareCorrection() ? 1 : 0) + QLatin1Char(']');
}

void DisplaySavePageModel::onProfileCreationComplete(bool success)
{
    handleResult(success, success ? QString() : _profileCreateThread.profileFileError());
}

void DisplaySavePageModel::handleResult(bool success, const QString &fileError)
{
    if (!_buildRunning)
        return;
    _buildRunning = false;
    _branchData.profileFailed = !success;
    _branchData.profileCreated = success;
    const bool projector = _branchData.monitorType == PROJECTOR;

    if (!fileError.isEmpty()) {
        // The measurements were sound and stay with the run: nothing was written, recorded or
        // installed, and another name may be saved without measuring again.
        log(QStringLiteral("Could not write the profile %1: %2")
                .arg(_branchData.profilePath, fileError));
        emit sgSetWizardButtonState(false, false);
        emit sgShowProfileFileError(fileErrorMessage(_branchData.profilePath, fileError));
        restoreOriginalProfile();
        emit sgRecalculatePageNumbers();
        return;
    }

    emit sgSetWizardButtonState(false, true);
    if (success) {
        _branchData.profileDate = QDateTime::currentDateTime();
        log(QStringLiteral("Try to activate %1 profile on Display index %2.")
                .arg(_branchData.profilePath, QString::number(_branchData.monitorIndex())));
        const bool activated = _profileManager
            && _profileManager->InstallActivateMonitorProfile(
                _branchData.profilePath, _branchData.monitorIndex());
        if (activated) {
            // Recorded only once it is the display's profile: a refused one leaves the display,
            // and perhaps the file, with the original, which the record must go on describing.
            _recordManager.updateDisplayProfileRecord(_branchData);
            // What the program puts back on the display when it quits.
            _profileManager->storeNewProfileByName(_branchData.profilePath);
            emit sgShowPostSaveOptions();
            return;
        }
        // A profile the system refused is not the one to put back at quit.
        const QString reason = _profileManager ? _profileManager->installFailure() : QString();
        if (_profileManager)
            _profileManager->storeNewProfileByName(QString());
        log(QStringLiteral("Could not activate %1: %2").arg(_branchData.profilePath, reason));
        emit sgShowProfileActivationError(tr("Your profile has been successfully created, however "
                                             "there was a problem activating your profile with "
                                             "the system."),
            reason);
        _branchData.profileFailed = true;
    } else {
        emit sgShowProfileCreationError(
            tr("Error encountered while calculating the profile."), projector);
    }
    restoreOriginalProfile();
    emit sgRecalculatePageNumbers();
}

bool DisplaySavePageModel::restoreOriginalProfile()
{
    QString path = _branchData.originalProfilePath;
    QString errorText;
    bool restored = true;
    if (!_keptOriginal.isEmpty()) {
        path = _overwrittenOriginal;
        // A save that wrote nothing left the original's file as it was (and a link there is no
        // file of ours to write through); one that took it gets the kept copy back.
        if (!holdsSameBytes(_overwrittenOriginal, _keptOriginal)) {
            restored = replaceWithCopy(_keptOriginal, _overwrittenOriginal, errorText);
            if (!restored)
                errorText = QStringLiteral("%1 (%2)").arg(_overwrittenOriginal, errorText);
            else
                // The display may name that file (an activation that failed after the system
                // took it): what it shows now is the program's doing, its curves to go back too.
                DisplayOriginals::noteProgramChange(_branchData.monitorIndex());
        }
    }
    if (restored && _profileManager) {
        // The display's own state from before the program touched it, "none" included.
        restored = _profileManager->restoreOriginalProfile(_branchData.monitorIndex(), {});
        if (!restored)
            errorText = path;
    } else if (restored) {
        restored = _displayUtility
            && _displayUtility->installProfileAndSetDisplayLuts(
                path, _branchData.monitorIndex(), true, errorText);
    }
    if (restored)
        return true;
    log(QStringLiteral("Unable to restore original profile: ") + errorText);
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("Unable to restore original profile: ")
        + OutsideText::breakable(OutsideText::blanked(errorText)));
    box.exec();
    return false;
}

void DisplaySavePageModel::handleQuitApplication()
{
    launchTrayIfRequired();
}

void DisplaySavePageModel::onPageHiding()
{
    _profileCreateThread.waitForThreadStop();
}

void DisplaySavePageModel::onCalibrateButtonClicked()
{
    _branchData.recalibrate = true;
}

void DisplaySavePageModel::launchTrayIfRequired()
{
    if (getReminder() >= 0)
        Utilities::getInstance()->ensureTrayRunning();
}

void DisplaySavePageModel::log(const QString &text) const
{
    if (_logger)
        _logger->write(text);
}
