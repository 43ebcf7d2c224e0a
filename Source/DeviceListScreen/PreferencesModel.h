/*
 * Declares the preferences model together with the profile-version keys that both the model and
 * the view's combo boxes use. The model holds the branch data by reference, so that data must
 * outlive it. The three show flags are fixed answers rather than stored settings.
 */
#pragma once

#include "CalibrationMatrixList.h"
#include "CommonTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class BaseWizardBranchData;
class DeviceProfileRecordManager;
class IBroltDriver;
class IBroltSettings;
class IUtilities;
class MonitorInfo;

// The values start at 1, so a zero key matches neither version.
enum ProfileVersion { ProfileVersion2 = 1, ProfileVersion4 = 2 };

// The preferences' services: program-wide profile options in the settings store, per-display
// choices in the run's monitor list and the displays' records, matrices from the instrument.
class PreferencesModel : public QObject
{
    Q_OBJECT
public:
    static QString NONE_TECH_TYPE();

    PreferencesModel(IBroltDriver *driver, IBroltSettings *settings,
        BaseWizardBranchData &branchData, DeviceProfileRecordManager *manager,
        IUtilities *utilities);

    void setGamma(eGamma gamma);
    void setDisplayProfileVersion(ProfileVersion version);
    void setPrinterProfileVersion(ProfileVersion version);
    void setTargetLuminosity(bool enabled);
    eGamma getGammaIndex();
    bool isVersion2DisplayProfile();
    bool isVersion2PrinterProfile();
    bool isTargetLuminosityEnabled();
    // Printer settings are always hidden, while target luminosity and DDC are always shown.
    bool showPrinterSettings() const { return false; }
    bool showHitTargetLumSettings() const { return true; }
    bool showDDCSettings() const { return true; }

    void queryKeloD3Calibrations();
    bool monitors(QList<MonitorInfo *> &list);
    MonitorInfo *getMonitorInfoAtIndex(int index);
    QMap<eGamma, QString> buildGammaMap();
    QMap<ProfileVersion, QString> buildDisplayProfileVersionMap();
    QMap<ProfileVersion, QString> buildPrinterProfileVersionMap();
    void setDisplayTechnologyType(const QString &internalKey, int index);
    void setCheckForDDC(bool enabled, int index);
    void registerListeners();
    void unRegisterListeners();

signals:
    // Emitted with the same list the driver reported.
    void sgUpdateTechnologyType(CalibrationMatrixList matrices);

public slots:
    void onFoundCalibrationMatrices(const CalibrationMatrixList &matrices);

private:
    // Returns nullptr for a missing monitor list or an index out of range.
    MonitorInfo *monitorAt(int index);

    IBroltDriver *_driver;
    IBroltSettings *_settings;
    BaseWizardBranchData &_branchData;
    DeviceProfileRecordManager *_manager;
    IUtilities *_utilities;
};
