#pragma once

#include "IDisplayEnableAmbientMonitoringPageModel.h"

#include <QObject>

class DisplayBranchData;
class IDeviceProfileRecordManager;
class IMeasurementLogger;
class IUtilities;

// Whether the tray program watches the room light for the display just profiled, how often, and
// whether it corrects the profile or only tells the user. The choice goes straight into the
// display's record, where the tray program reads it.
class DisplayEnableAmbientMonitoringPageModel : public QObject,
                                                public IDisplayEnableAmbientMonitoringPageModel
{
    Q_OBJECT
public:
    // None is owned.
    DisplayEnableAmbientMonitoringPageModel(IWizardPageModel *baseModel,
        DisplayBranchData &branchData, IDeviceProfileRecordManager &recordManager,
        IUtilities *utilities, IMeasurementLogger *logger);

    bool shouldShowPage(PageAction pageAction) override;
    void onVisualCheck(int state) override;
    virtual void onSetReminder(AmbientLightReminderPeriod period);
    virtual AmbientLightReminderPeriod reminder() const;
    void onSetAmbientMonitoringMode(AmbientMonitoringMode mode) override;
    void handleQuitApplication() override;
    AmbientMonitoringMode ambientMonitoringMode() const;

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgSettingsChanged();

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown() { onPageShown(PageActionNext); }
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

private:
    IWizardPageModel *_baseModel;
    DisplayBranchData &_branchData;
    IDeviceProfileRecordManager &_recordManager;
    IUtilities *_utilities;
    IMeasurementLogger *_logger;
};
