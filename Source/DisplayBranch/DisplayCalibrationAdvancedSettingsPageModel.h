#pragma once

#include "DeviceProfileRecord.h"
#include "IDisplayCalibrationAdvancedSettingsPageModel.h"
#include "WizardTypes.h"

#include <QObject>

class DisplayBranchData;
class IBroltSettings;
class IDeviceProfileRecordManager;
class IMarskDriver;
class IUtilities;

// The "Advanced Options" page: the Lumisk and Corvelle switches, written into the run's preset
// at once, and the display's ambient monitoring mode kept in step with them: with both off,
// ambient monitoring is off for the display.
class DisplayCalibrationAdvancedSettingsPageModel
    : public QObject,
      public IDisplayCalibrationAdvancedSettingsPageModel
{
    Q_OBJECT
public:
    // Nothing handed in is owned.
    DisplayCalibrationAdvancedSettingsPageModel(IWizardPageModel *baseModel,
        DisplayBranchData &branchData, IBroltSettings *settings, IUtilities *utilities,
        IDeviceProfileRecordManager &recordManager, IMarskDriver *marskDriver = nullptr);

    bool shouldShowPage(PageAction pageAction) override;

signals:
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgSetPrintOptimization(bool usePrintOptimize);
    void sgSetFlare(bool);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onFlareChanged(bool on) override;
    void onAmbientChanged(bool on) override;

private:
    void initialise();
    void updateAmbientMonitoringMode();

    IWizardPageModel *_baseModel;
    DisplayBranchData &_branchData;
    IBroltSettings *_settings;
    IUtilities *_utilities;
    IMarskDriver *_marskDriver;
    IDeviceProfileRecordManager &_recordManager;
    DeviceProfileRecord _storedRecord;
    bool _needsInit = true;
    int _savedAmbientMonitoringMode = -1;
};
