#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Typed key/value access to the per-device record store; keys are relative to the current group.
class IDeviceProfileRecordWriter
{
public:
    virtual ~IDeviceProfileRecordWriter() = default;

    // Enters the group in every case; true when it existed before.
    virtual bool beginGroup(const QString &name) = 0;
    virtual void endGroup() = 0;
    virtual QStringList getChildGroups() = 0;
    virtual void setValue(const QString &key, const QString &value) = 0;
    virtual void setValue(const QString &key, const QDateTime &value) = 0;
    // Writes the product family's shared store, at its top level.
    virtual void setValue(const QString &key, const QString &value, bool familyStore) = 0;
    // Stored as the flag text "1" or "0".
    virtual void setValue(const QString &key, bool value) = 0;
    virtual void setValue(const QString &key, int value) = 0;
    virtual void setValue(const QString &key, double value) = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    // Stored as the store's own boolean.
    virtual void setBoolValue(const QString &key, bool value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QString getStringValue(const QString &key) = 0;
    virtual QDateTime getDateTimeValue(const QString &key) = 0;
    virtual bool getBoolValue(const QString &key) = 0;
    virtual int getIntValue(const QString &key) = 0;
    virtual double getDoubleValue(const QString &key) = 0;
    virtual bool isListEmpty() = 0;
    virtual bool isKeyPresent(const QString &key) = 0;
};
