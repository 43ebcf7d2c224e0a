#pragma once

#include "DeviceProfileTypes.h"
#include "DisplayProfileReminderPeriodMapper.h"

#include <QObject>
#include <QString>

class BroltTrayAppHelper;
class BroltTrayLogger;
class IAmbientLightAwareSensorManagerEvents;

// One display's re-profile reminder and ambient-light monitoring settings, kept in the display's
// record of the settings store ("Devices" / "Displays" / display name).
class BroltPreferencesModel : public QObject
{
    Q_OBJECT
public:
    // None of the objects is owned; the sensor may be null.
    BroltPreferencesModel(IAmbientLightAwareSensorManagerEvents *sensor, BroltTrayLogger *logger,
        BroltTrayAppHelper *helper, int samplesPerCheck, QObject *parent = nullptr);

    void setDisplay(const QString &name, int index);

    virtual void readSettings();

    static bool launchTrayAtStartup();

    QString getDisplayName() const { return _displayName; }
    int getDisplayIndex() const { return _displayIndex; }
    bool isReminderEnabled() const { return _reminderEnabled; }
    DisplayProfileReminderPeriod getReminderPeriod() const { return _reminderPeriod; }
    bool isAmbientMonitoringEnabled() const { return _ambientMonitoringEnabled; }
    bool isAmbientAutoCorrect() const { return _ambientAutoCorrect; }
    AmbientLightReminderPeriod getAmbientPeriod() const { return _ambientPeriod; }
    int significantDifference() const { return _significantDifference; }
    QString profileFilename() const { return _profileFilename; }

signals:
    void sgSettingsChanged();
    void sgModelFinishedMeasuring(BroltPreferencesModel *model);
    void sgAmbientMeasurementRequest(BroltPreferencesModel *model);
    void sgAmbientChanged(BroltPreferencesModel *model);
    void sgReProfileAll(double lux);

public slots:
    virtual void reprofileReminderChanged(bool enabled, DisplayProfileReminderPeriod interval);
    void ambientLightMonitoringChanged(
        bool enabled, bool automatic, AmbientLightReminderPeriod interval);

protected:
    QString displayGroup() const;

    IAmbientLightAwareSensorManagerEvents *_sensor;
    BroltTrayLogger *_logger;
    BroltTrayAppHelper *_appHelper;
    int _samplesPerCheck;

    QString _displayName;
    int _displayIndex = 0;
    QString _profileFilename;
    bool _reminderEnabled = false;
    DisplayProfileReminderPeriod _reminderPeriod = ReminderOneWeek;
    bool _ambientMonitoringEnabled = false;
    bool _ambientAutoCorrect = false;
    AmbientLightReminderPeriod _ambientPeriod = AmbientPeriodOneMinute;
    int _significantDifference = 20;
};
