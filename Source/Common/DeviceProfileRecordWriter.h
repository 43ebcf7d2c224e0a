/*
 * The QSettings-backed implementation of IDeviceProfileRecordWriter. It owns one settings object,
 * opened in the constructor and released together with the writer.
 */
#pragma once

#include "IDeviceProfileRecordWriter.h"

#include <QSettings>

#include <memory>

class DeviceProfileRecordWriter : public IDeviceProfileRecordWriter
{
public:
    DeviceProfileRecordWriter();
    ~DeviceProfileRecordWriter() override;

    bool beginGroup(const QString &name) override;
    void endGroup() override;
    QStringList getChildGroups() override;
    void setValue(const QString &key, const QString &value) override;
    void setValue(const QString &key, const QDateTime &value) override;
    void setValue(const QString &key, const QString &value, bool familyStore) override;
    void setValue(const QString &key, bool value) override;
    void setValue(const QString &key, int value) override;
    void setValue(const QString &key, double value) override;
    void setValue(const QString &key, const QVariant &value) override;
    void setBoolValue(const QString &key, bool value) override;
    void remove(const QString &key) override;
    QString getStringValue(const QString &key) override;
    QDateTime getDateTimeValue(const QString &key) override;
    bool getBoolValue(const QString &key) override;
    int getIntValue(const QString &key) override;
    double getDoubleValue(const QString &key) override;
    bool isListEmpty() override;
    bool isKeyPresent(const QString &key) override;

private:
    /* Holds the group position that beginGroup and endGroup move. Every call on this writer shares
       it, so nested walks over groups must unwind in order. */
    std::unique_ptr<QSettings> _settings;
};
