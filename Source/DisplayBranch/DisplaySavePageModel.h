#pragma once

#include "IDisplaySavePageModel.h"

#include <QObject>
#include <QString>

class DisplayBranchData;
class IBroltSettings;
class IDeviceProfileRecordManager;
class IDisplayProfileManager;
class IDisplayUtility;
class IMarskDriver;
class IMeasurementLogger;
class IProfileCreateThread;
class IUtilities;
class IVnxLaptopIFSDKWrapper;

// The save page's model: builds the run's profile on the profile-create thread, records it,
// installs and activates it on the display, and puts the display's profile from before the run
// back when anything fails. It also keeps the display's re-profile reminder.
class DisplaySavePageModel : public QObject, public IDisplaySavePageModel
{
    Q_OBJECT
public:
    // None is owned. The partner driver and the laptop wrapper belong to other editions and may
    // be null.
    DisplaySavePageModel(IWizardPageModel *baseModel, DisplayBranchData &branchData,
        IProfileCreateThread &profileCreateThread, IBroltSettings *settings,
        IDisplayProfileManager *profileManager, IDisplayUtility *displayUtility,
        IDeviceProfileRecordManager &recordManager, IUtilities *utilities,
        IMarskDriver *marskDriver, IVnxLaptopIFSDKWrapper *laptopWrapper,
        IMeasurementLogger *logger);
    ~DisplaySavePageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onVisualCheck(int state) override;
    void onSetReminder(int choice) override;
    QString getDefaultProfileName() override;
    void onCreateProfile(QString fullPath) override;
    void handleQuitApplication() override;
    void onPageHiding() override;
    void onCalibrateButtonClicked() override;

    // The display's reminder in days; -1 when it is switched off.
    int getReminder();
    void launchTrayIfRequired();
    // False, after telling the user, when the display's profile could not be put back.
    bool restoreOriginalProfile();

    // Where the display's own profile is kept while a file of the same name is written. Private
    // to the user.
    static QString keptProfilesFolder();
    // The kept copy of a profile about to be overwritten.
    static QString keptProfilePath(const QString &profilePath);
    // What the page says when the profile's file at `profilePath` could not be written, for
    // `reason` in the file writer's words.
    static QString fileErrorMessage(const QString &profilePath, const QString &reason);

signals:
    void sgShowCalibrateButton(bool show);
    void sgCorrectedProfileName(const QString &name);
    void sgSetReminder(int days);
    void sgShowPostSaveOptions();
    // The profile's file could not be written; the run stays for another name.
    void sgShowProfileFileError(const QString &message);
    void sgShowProfileCreationError(const QString &message, bool projector);
    // The profile was built and saved but not activated: `reason` is what the system or the
    // record of the displays answered; nothing was wrong with the measuring.
    void sgShowProfileActivationError(const QString &message, const QString &reason);
    void sgSetWizardButtonState(bool previousEnabled, bool nextEnabled);
    void sgPageCompleted(PageAction pageAction);
    void sgRecalculatePageNumbers();
    void sgInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void sgHidePage();

public slots:
    void onProfileCreationComplete(bool success);

private:
    void registerListeners();
    // `fileError`: why the profile's file could not be written; empty when that was not the
    // failure.
    void handleResult(bool success, const QString &fileError);
    // Keeps a copy of the display's profile when the new one is about to take its file.
    void keepOriginalIfOverwritten(const QString &newProfilePath);
    QString parameterLine() const;
    void log(const QString &text) const;

    IWizardPageModel *_baseModel;
    DisplayBranchData &_branchData;
    IProfileCreateThread &_profileCreateThread;
    IBroltSettings *_settings;
    IDisplayProfileManager *_profileManager;
    IDeviceProfileRecordManager &_recordManager;
    IDisplayUtility *_displayUtility;
    IUtilities *_utilities;
    IMarskDriver *_marskDriver;
    IVnxLaptopIFSDKWrapper *_laptopWrapper;
    IMeasurementLogger *_logger;
    // A result counts only for a build this page started; other users of the thread are not ours.
    bool _buildRunning = false;
    // The file the display's profile came from and its kept copy, while a save overwrites it.
    QString _overwrittenOriginal;
    QString _keptOriginal;
};
