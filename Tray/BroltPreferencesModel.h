#pragma once

#include "DeviceProfileTypes.h"
#include "DisplayProfileReminderPeriodMapper.h"

#include <QObject>
#include <QString>

class BroltTrayAppHelper;
class BroltTrayLogger;
class DisplayCreatorThread;
class IAmbientLightAwareSensorManagerEvents;
class QTimer;

// One display's re-profile reminder and ambient-light monitoring settings, kept in the display's
// record of the settings store ("Devices" / "Displays" / display name), and its periodic ambient
// check: it gathers the sensor's readings, averages them and, when the room light differs enough
// from the light the profile was made for, has the profile rebuilt or asks for a notification.
class BroltPreferencesModel : public QObject
{
    Q_OBJECT
public:
    // None of the objects is owned; the sensor and the thread may be null.
    BroltPreferencesModel(IAmbientLightAwareSensorManagerEvents *sensor, BroltTrayLogger *logger,
        DisplayCreatorThread *creatorThread, BroltTrayAppHelper *helper, int samplesPerCheck,
        QObject *parent = nullptr);

    // The average of the samples without their highest and lowest (all of them for two or
    // fewer per check).
    static double trimmedMean(const QList<float> &samples, int samplesPerCheck);

    void setDisplay(const QString &name, int index);
    // A check for the rebuild of every display: its result goes out by sgReProfileAll.
    void startReProfileAllMeasurement();
    bool isMeasuring() const { return _measuring; }
    double averageLux() const { return _averageLux; }

    virtual void restartAmbientTimer();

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
    void onMeasureAmbientLightOnTimer();
    virtual void onSensorAdded() { }
    virtual void onSensorRemoved() { }
    virtual void onMeasurementReceived(float lux);
    void onDeviceStatusChanged();

protected:
    QString displayGroup() const;
    bool rebuildRunning() const;
    bool sensorCanMeasure() const;
    void startCheck();
    void endCheck();

    IAmbientLightAwareSensorManagerEvents *_sensor;
    BroltTrayLogger *_logger;
    DisplayCreatorThread *_creatorThread;
    BroltTrayAppHelper *_appHelper;
    int _samplesPerCheck;
    QTimer *_ambientTimer = nullptr;
    QList<float> _samples;
    bool _measuring = false;
    bool _reProfileAllRequested = false;
    double _averageLux = -1.0;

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
