/*
 * Wraps the settings object returned by SettingsStore::open() as a typed key/value store. Every
 * call except the family-store overload goes to that one object, so a group entered by beginGroup
 * stays in effect until the matching endGroup, and relative keys resolve inside it. Flags have two
 * encodings: setValue(bool) writes the text "1" or "0", and setBoolValue writes a native boolean.
 * getBoolValue reads both. Dates are kept as ISO text and parsed back the same way.
 */
#include "DeviceProfileRecordWriter.h"

#include "SettingsStore.h"

DeviceProfileRecordWriter::DeviceProfileRecordWriter()
    : _settings(SettingsStore::open())
{ }

DeviceProfileRecordWriter::~DeviceProfileRecordWriter() = default;

bool DeviceProfileRecordWriter::beginGroup(const QString &name)
{
    // The check runs before entering the group, because afterwards childGroups lists the new
    // group's children and not its siblings.
    const bool existed = _settings->childGroups().contains(name);
    _settings->beginGroup(name);
    return existed;
}

void DeviceProfileRecordWriter::endGroup()
{
    _settings->endGroup();
}

QStringList DeviceProfileRecordWriter::getChildGroups()
{
    return _settings->childGroups();
}

void DeviceProfileRecordWriter::setValue(const QString &key, const QString &value)
{
    _settings->setValue(key, value);
}

void DeviceProfileRecordWriter::setValue(const QString &key, const QDateTime &value)
{
    // Qt::ISODate writes no milliseconds, so a stored time reads back truncated to whole seconds.
    _settings->setValue(key, value.toString(Qt::ISODate));
}

void DeviceProfileRecordWriter::setValue(const QString &key, const QString &value, bool)
{
    // Goes to the family store at its top level and ignores any group entered on _settings. The
    // bool argument is never read; it only selects this overload.
    SettingsStore::openFamily()->setValue(key, value);
}

void DeviceProfileRecordWriter::setValue(const QString &key, bool value)
{
    // Goes through the QString overload, so true is stored as "1".
    setValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void DeviceProfileRecordWriter::setValue(const QString &key, int value)
{
    _settings->setValue(key, value);
}

void DeviceProfileRecordWriter::setValue(const QString &key, double value)
{
    _settings->setValue(key, value);
}

void DeviceProfileRecordWriter::setValue(const QString &key, const QVariant &value)
{
    _settings->setValue(key, value);
}

void DeviceProfileRecordWriter::setBoolValue(const QString &key, bool value)
{
    _settings->setValue(key, value);
}

void DeviceProfileRecordWriter::remove(const QString &key)
{
    _settings->remove(key);
}

QString DeviceProfileRecordWriter::getStringValue(const QString &key)
{
    return _settings->value(key, QString()).toString();
}

QDateTime DeviceProfileRecordWriter::getDateTimeValue(const QString &key)
{
    // A missing key gives an invalid QDateTime, which DeviceProfileStatusCalculator reports as
    // expired.
    if (!_settings->contains(key))
        return QDateTime();
    return QDateTime::fromString(_settings->value(key).toString(), Qt::ISODate);
}

bool DeviceProfileRecordWriter::getBoolValue(const QString &key)
{
    // Booleans and the flag texts alike: empty, "0" and "false" read as false.
    return _settings->value(key, false).toBool();
}

int DeviceProfileRecordWriter::getIntValue(const QString &key)
{
    // A missing key or non-numeric text reads as 0.
    return _settings->value(key, 0).toInt();
}

double DeviceProfileRecordWriter::getDoubleValue(const QString &key)
{
    return _settings->value(key, 0.0).toDouble();
}

bool DeviceProfileRecordWriter::isListEmpty()
{
    // Looks only at subgroups of the current group, so a group that holds plain keys still counts
    // as empty.
    return _settings->childGroups().isEmpty();
}

bool DeviceProfileRecordWriter::isKeyPresent(const QString &key)
{
    return _settings->contains(key);
}
