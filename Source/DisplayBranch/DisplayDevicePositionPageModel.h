#pragma once

#include "IWizardPageModel.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class DisplayBranchData;
class DisplayOriginals;
class IBroltDriver;
class IDisplayProfileManager;
class IDisplayUtility;
class IUtilities;
class QWidget;

// The device-position page: watches the instrument until it sits on the display (or aims at
// the projected image), and on Next keeps the display's profile as the original, installs the
// linear profile and keeps the screen awake for the measurements. The wizard goes on only with
// the display read back in that measuring state, and once no monitor's own settings are being
// put back: the run would measure, or adjust, a monitor they are written to. GUI thread only.
class DisplayDevicePositionPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    DisplayDevicePositionPageModel(DisplayBranchData &branchData, IDisplayUtility &displayUtility,
        IBroltDriver &driver, IDisplayProfileManager &profileManager, IUtilities *utilities,
        QObject *parent = nullptr);
    ~DisplayDevicePositionPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    // Where the monitors' own settings are put back; without it Next waits for none.
    void setDisplayOriginals(DisplayOriginals *originals) { this->originals = originals; }
    // The position check, run when the view is shown.
    void checkDevice();
    int monitorType() const;

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgBranchDataChanged();
    void sgReady();
    void sgWrongMode();
    void sgNoDevice();
    // The display has a profile that could not be kept; the page stays.
    // `notRecorded`: the record that could not be written, and why; empty when the profile
    // itself could not be kept.
    void sgOriginalProfileNotKept(const QString &notRecorded);
    // The display did not reach its measuring state (the measuring profile its default, linear
    // curves loaded): nothing is measured, the page stays. `whatFailed` says why for the user;
    // `putBack`: the display is back as it was before the run.
    void sgMeasuringStateNotReached(const QString &whatFailed, bool putBack);
    // Next waits while the monitor settings of the displays named go back; the page says so.
    void sgWaitingForMonitorSettings(const QStringList &displayNames);
    // Next waits, nothing more to cancel, for the monitors of the displays named to finish a
    // setting already on its way to them.
    void sgWaitingForSettingToFinish(const QStringList &displayNames);
    // The wait is over: the settings are back, or the user went on without them.
    void sgMonitorSettingsWaitEnded();

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    // The user goes on without waiting: the monitor settings not back yet stay as they are
    // during the run, and go back when it ends. A setting already on its way to a monitor is
    // waited for all the same.
    void onCancelWaitingClicked();
    // The page is left another way (Home): nothing goes on once the settings are back.
    void stopWaiting();
    void onDeviceState();
    void onFocusChanged(QWidget *old, QWidget *now);

private:
    void registerListeners();
    void unregisterListeners();
    void checkAndSetDeviceMode();
    bool keepOriginalProfile(QString &notRecorded);
    // Puts the display into its measuring state; when it does not get there, back as it was.
    bool reachMeasuringState(QString &whatFailed, bool &putBack);
    // Next, once nothing is being put back on a monitor.
    void goOnToMeasuring();
    void waitForSettingToFinish(const QStringList &displayNames);

    DisplayBranchData &branchData;
    IDisplayUtility &displayUtility;
    IDisplayProfileManager &profileManager;
    IBroltDriver &driver;
    IUtilities *utilities;
    DisplayOriginals *originals = nullptr;
    bool lutResetPending = false;
    bool waitingForControls = false;
    QList<QMetaObject::Connection> connections;
};
