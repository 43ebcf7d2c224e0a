/*
 * Holds one display's tray preferences, the re-profile reminder and ambient-light monitoring, and
 * reads and writes them under that display's settings group. A timer at the chosen period starts
 * an ambient check when the sensor is ready and in ambient position and no rebuild is running. A
 * check collects samplesPerCheck lux readings and averages them without their extremes. It then
 * either requests a re-profile of all displays, or compares the average with the profile's ambient
 * value and rebuilds or emits sgAmbientChanged when the gap is too large. setDisplay must come
 * first, because without a display name, changes stay in memory only.
 */
#include "BroltPreferencesModel.h"

#include "AppModel.h"
#include "BroltTrayAppHelper.h"
#include "DisplayCreatorThread.h"
#include "IAmbientLightAwareSensorManagerEvents.h"
#include "SettingsStore.h"
#include "TrayIntervals.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
const QString kReminder = QStringLiteral("Reminder");
const QString kAmbientMonitoringMode = QStringLiteral("AmbientMonitoringMode");
const QString kPerformAmbientLightPeriod = QStringLiteral("PerformAmbientLightPeriod");
const QString kSignificantAmbientDifference = QStringLiteral("SignificantAmbientDifference");
const QString kProfileFilename = QStringLiteral("ProfileFilename");

// The professional-profiler look offers only 10 to 60 minutes.
AmbientLightReminderPeriod allowedPeriod(int period)
{
    // The comparisons use the enum's numeric order.
    if (AppModel::isUsingKeloProfilerStyle()
        && (period < AmbientPeriodTenMinutes || period > AmbientPeriodSixtyMinutes))
        return AmbientPeriodSixtyMinutes;
    // A stored number that is no period checks at the interval an unknown period gets.
    if (period < AmbientPeriodOneMinute || period > AmbientPeriodOneDay)
        return AmbientPeriodFiveMinutes;
    return AmbientLightReminderPeriod(period);
}
} // namespace

BroltPreferencesModel::BroltPreferencesModel(IAmbientLightAwareSensorManagerEvents *sensor,
    BroltTrayLogger *logger, DisplayCreatorThread *creatorThread, BroltTrayAppHelper *helper,
    int samplesPerCheck, QObject *parent)
    : QObject(parent)
    , _sensor(sensor)
    , _logger(logger)
    , _creatorThread(creatorThread)
    , _appHelper(helper)
    , _samplesPerCheck(samplesPerCheck)
{
    // Without a sensor, no connections and no timer are made, so the model never measures and
    // restartAmbientTimer does nothing.
    if (!_sensor)
        return;
    connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgMeasurementReceived, this,
        &BroltPreferencesModel::onMeasurementReceived);
    connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgDeviceStatusChanged, this,
        &BroltPreferencesModel::onDeviceStatusChanged);
    connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgSensorAdded, this,
        &BroltPreferencesModel::onSensorAdded);
    connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgSensorRemoved, this,
        &BroltPreferencesModel::onSensorRemoved);
    onDeviceStatusChanged();
    _ambientTimer = new QTimer(this);
    _ambientTimer->setObjectName(QStringLiteral("ambientTimer"));
    connect(_ambientTimer, &QTimer::timeout, this,
        &BroltPreferencesModel::onMeasureAmbientLightOnTimer);
    restartAmbientTimer();
}

bool BroltPreferencesModel::rebuildRunning() const
{
    return _creatorThread && _creatorThread->isRunning();
}

bool BroltPreferencesModel::sensorCanMeasure() const
{
    return _sensor && _sensor->isSensorReady() && _sensor->isSensorInAmbientPosition();
}

void BroltPreferencesModel::restartAmbientTimer()
{
    if (!_ambientTimer)
        return;
    // start() also restarts a running timer, so the next tick is a full period from now.
    if (_ambientMonitoringEnabled)
        _ambientTimer->start(TrayIntervals::instance().ambientPeriod(_ambientPeriod));
    else
        _ambientTimer->stop();
}

void BroltPreferencesModel::startCheck()
{
    // Clearing the samples keeps readings left from an abandoned check out of this one.
    _measuring = true;
    _samples.clear();
    emit sgAmbientMeasurementRequest(this);
}

void BroltPreferencesModel::endCheck()
{
    _samples.clear();
    _measuring = false;
    emit sgModelFinishedMeasuring(this);
}

void BroltPreferencesModel::onMeasureAmbientLightOnTimer()
{
    if (!_sensor)
        return;
    if (sensorCanMeasure() && !rebuildRunning()) {
        startCheck();
        return;
    }
    // Each period that finds the sensor unready tries once more a little later.
    QTimer::singleShot(TrayIntervals::instance().retryMs, this,
        &BroltPreferencesModel::onMeasureAmbientLightOnTimer);
}

void BroltPreferencesModel::startReProfileAllMeasurement()
{
    // Ignored without any signal when the sensor cannot measure or a rebuild is running.
    if (!sensorCanMeasure() || rebuildRunning())
        return;
    _reProfileAllRequested = true;
    startCheck();
}

double BroltPreferencesModel::trimmedMean(const QList<float> &samples, int samplesPerCheck)
{
    // Returns -1 for no samples. Only with more than two samples, and samplesPerCheck above 2, are
    // the lowest and highest dropped. For example, 10, 20, 30 and 100 give (160 - 10 - 100) / 2 =
    // 25.
    if (samples.isEmpty())
        return -1.0;
    double sum = 0.0;
    for (float sample : samples)
        sum += sample;
    if (samplesPerCheck > 2 && samples.size() > 2) {
        const auto [lowest, highest] = std::minmax_element(samples.cbegin(), samples.cend());
        return (sum - *lowest - *highest) / (samples.size() - 2);
    }
    return sum / samples.size();
}

void BroltPreferencesModel::onMeasurementReceived(float lux)
{
    // Readings that arrive outside a check or during a rebuild are dropped, not stored.
    if (!_measuring || rebuildRunning())
        return;
    _samples.append(lux);
    // With samplesPerCheck at 1 or less, the first reading completes the check.
    if (_samples.size() < _samplesPerCheck)
        return;
    _averageLux = trimmedMean(_samples, _samplesPerCheck);

    // A pending re-profile-all request takes the average as it is, with no comparison against the
    // profile.
    if (_reProfileAllRequested) {
        _reProfileAllRequested = false;
        emit sgReProfileAll(_averageLux);
    } else {
        double profileLux = 0.0;
        // The comparison happens only when the helper can give the profile's ambient value. For
        // example, a profile at 150 lux, an average of 175 and a threshold of 20 give a gap of 25,
        // which acts; a gap of exactly 20 does not.
        if (_appHelper && _appHelper->getProfileAmbient(profileLux, _displayIndex)
            && std::fabs(profileLux - _averageLux) > _significantDifference) {
            if (_ambientAutoCorrect) {
                if (_creatorThread)
                    _creatorThread->startRebuild(_averageLux, {_displayIndex});
            } else {
                emit sgAmbientChanged(this);
            }
        }
    }
    // Every completed check ends here, so `_measuring` is cleared whichever branch ran.
    endCheck();
}

void BroltPreferencesModel::onDeviceStatusChanged()
{
    // Acts only when the sensor can no longer measure. A check in progress is abandoned, along
    // with any pending re-profile-all request.
    if (!_sensor || sensorCanMeasure())
        return;
    if (_measuring) {
        _reProfileAllRequested = false;
        endCheck();
    }
}

QString BroltPreferencesModel::displayGroup() const
{
    // A display named "Main" reads from and writes to "Devices/Displays/Main".
    return QStringLiteral("Devices/Displays/") + _displayName;
}

void BroltPreferencesModel::setDisplay(const QString &name, int index)
{
    _displayName = name;
    _displayIndex = index;
    // An empty name keeps the settings already in memory.
    if (!_displayName.isEmpty())
        readSettings();
}

void BroltPreferencesModel::readSettings()
{
    if (_displayName.isEmpty())
        return;
    auto store = SettingsStore::open();
    store->beginGroup(displayGroup());

    bool reminderEnabled = true;
    DisplayProfileReminderPeriod reminderPeriod = ReminderOneWeek;
    // The stored day counts 7, 14, 21 and 28 select a period. Any other number, including the
    // missing-value default of -1, turns the reminder off and leaves the period at one week.
    switch (store->value(kReminder, -1).toInt()) {
    case 7:
        reminderPeriod = ReminderOneWeek;
        break;
    case 14:
        reminderPeriod = ReminderTwoWeeks;
        break;
    case 21:
        reminderPeriod = ReminderThreeWeeks;
        break;
    case 28:
        reminderPeriod = ReminderFourWeeks;
        break;
    default:
        reminderEnabled = false;
        break;
    }
    const int mode = store->value(kAmbientMonitoringMode, AmbientMonitoringOff).toInt();
    // Any mode other than AutoCorrect or Notify, including unknown numbers, turns monitoring off.
    const bool monitoring = mode == AmbientMonitoringAutoCorrect || mode == AmbientMonitoringNotify;
    const bool autoCorrect = mode == AmbientMonitoringAutoCorrect;
    const int period = store->value(kPerformAmbientLightPeriod, AmbientPeriodFiveMinutes).toInt();

    // `changed` is worked out before the fields are overwritten, and only a change restarts the
    // timer and emits sgSettingsChanged.
    const bool changed = reminderEnabled != _reminderEnabled || reminderPeriod != _reminderPeriod
        || autoCorrect != _ambientAutoCorrect || monitoring != _ambientMonitoringEnabled
        || period != _ambientPeriod;

    _reminderEnabled = reminderEnabled;
    _reminderPeriod = reminderPeriod;
    _ambientMonitoringEnabled = monitoring;
    _ambientAutoCorrect = autoCorrect;
    _ambientPeriod = allowedPeriod(period);
    _significantDifference = store->value(kSignificantAmbientDifference, 20).toInt();
    _profileFilename = store->value(kProfileFilename).toString();
    store->endGroup();
    // The helper gets the profile file name on every read, even when nothing changed.
    if (_appHelper)
        _appHelper->setProfileFilename(_displayIndex, _profileFilename);

    if (changed) {
        restartAmbientTimer();
        emit sgSettingsChanged();
    }
}

void BroltPreferencesModel::reprofileReminderChanged(
    bool enabled, DisplayProfileReminderPeriod interval)
{
    _reminderEnabled = enabled;
    _reminderPeriod = interval;
    // The values are kept in memory even without a display, but are stored only once a name is
    // set.
    if (_displayName.isEmpty())
        return;
    // This is the reverse of readSettings: a disabled reminder writes -1, which readSettings reads
    // back as off.
    int days = 7;
    if (!enabled)
        days = -1;
    else if (interval == ReminderTwoWeeks)
        days = 14;
    else if (interval == ReminderThreeWeeks)
        days = 21;
    else if (interval == ReminderFourWeeks)
        days = 28;
    auto store = SettingsStore::open();
    // The full key path is written because no group is begun here.
    store->setValue(displayGroup() + QLatin1Char('/') + kReminder, days);
}

void BroltPreferencesModel::ambientLightMonitoringChanged(
    bool enabled, bool automatic, AmbientLightReminderPeriod interval)
{
    _ambientMonitoringEnabled = enabled;
    _ambientAutoCorrect = automatic;
    // The period is limited before it is stored, so the settings hold only an allowed value.
    _ambientPeriod = allowedPeriod(interval);
    if (!_displayName.isEmpty()) {
        int mode = AmbientMonitoringOff;
        if (enabled)
            mode = automatic ? AmbientMonitoringAutoCorrect : AmbientMonitoringNotify;
        auto store = SettingsStore::open();
        store->beginGroup(displayGroup());
        store->setValue(kAmbientMonitoringMode, mode);
        store->setValue(kPerformAmbientLightPeriod, int(_ambientPeriod));
        store->endGroup();
    }
    // The timer restarts whether or not a display is set. Unlike readSettings, sgSettingsChanged
    // is not emitted.
    restartAmbientTimer();
}

bool BroltPreferencesModel::launchTrayAtStartup()
{
    // This key lies outside any display group, and a missing value means no launch at startup.
    return SettingsStore::open()->value(QStringLiteral("LaunchTrayAtStartup"), false).toBool();
}
