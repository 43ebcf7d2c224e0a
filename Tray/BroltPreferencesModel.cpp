#include "BroltPreferencesModel.h"

#include "AppModel.h"
#include "BroltTrayAppHelper.h"
#include "SettingsStore.h"

namespace {
const QString kReminder = QStringLiteral("Reminder");
const QString kAmbientMonitoringMode = QStringLiteral("AmbientMonitoringMode");
const QString kPerformAmbientLightPeriod = QStringLiteral("PerformAmbientLightPeriod");
const QString kSignificantAmbientDifference = QStringLiteral("SignificantAmbientDifference");
const QString kProfileFilename = QStringLiteral("ProfileFilename");

// The professional-profiler look offers only 10 to 60 minutes.
AmbientLightReminderPeriod allowedPeriod(int period)
{
    if (AppModel::isUsingKeloProfilerStyle()
        && (period < AmbientPeriodTenMinutes || period > AmbientPeriodSixtyMinutes))
        return AmbientPeriodSixtyMinutes;
    return AmbientLightReminderPeriod(period);
}
} // namespace

BroltPreferencesModel::BroltPreferencesModel(IAmbientLightAwareSensorManagerEvents *sensor,
    BroltTrayLogger *logger, BroltTrayAppHelper *helper, int samplesPerCheck, QObject *parent)
    : QObject(parent)
    , _sensor(sensor)
    , _logger(logger)
    , _appHelper(helper)
    , _samplesPerCheck(samplesPerCheck)
{ }

QString BroltPreferencesModel::displayGroup() const
{
    return QStringLiteral("Devices/Displays/") + _displayName;
}

void BroltPreferencesModel::setDisplay(const QString &name, int index)
{
    _displayName = name;
    _displayIndex = index;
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
    const bool monitoring = mode == AmbientMonitoringAutoCorrect || mode == AmbientMonitoringNotify;
    const bool autoCorrect = mode == AmbientMonitoringAutoCorrect;
    const int period = store->value(kPerformAmbientLightPeriod, AmbientPeriodFiveMinutes).toInt();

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
    if (_appHelper)
        _appHelper->setProfileFilename(_displayIndex, _profileFilename);

    if (changed)
        emit sgSettingsChanged();
}

void BroltPreferencesModel::reprofileReminderChanged(
    bool enabled, DisplayProfileReminderPeriod interval)
{
    _reminderEnabled = enabled;
    _reminderPeriod = interval;
    if (_displayName.isEmpty())
        return;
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
    store->setValue(displayGroup() + QLatin1Char('/') + kReminder, days);
}

void BroltPreferencesModel::ambientLightMonitoringChanged(
    bool enabled, bool automatic, AmbientLightReminderPeriod interval)
{
    _ambientMonitoringEnabled = enabled;
    _ambientAutoCorrect = automatic;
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
}

bool BroltPreferencesModel::launchTrayAtStartup()
{
    return SettingsStore::open()->value(QStringLiteral("LaunchTrayAtStartup"), false).toBool();
}
