#pragma once

#include "DeviceProfileRecordKeys.h"
#include "IDeviceProfileRecordManager.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class IDeviceProfileRecordWriter;

// Keeps no copy of any record: every call goes to the store, so several managers agree.
class DeviceProfileRecordManager : public QObject,
                                   public IDeviceProfileRecordManager,
                                   public DeviceProfileRecordKeys
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Takes the writer. Without a clock the current local time decides what is overdue.
    explicit DeviceProfileRecordManager(IDeviceProfileRecordWriter *writer, Clock clock = Clock());
    ~DeviceProfileRecordManager() override;

    void updatePrinterProfileRecord(PrinterBranchData &printer) override;
    void updateDisplayProfileRecord(DisplayBranchData &display) override;
    void updateDisplaySpecificSetting(
        const QString &key, const QVariant &value, const QString &displayName) override;
    QString removePrinterProfileRecord(const QString &printer, const QString &paper) override;
    void updateProofingValues(bool softProof, bool simulation, QString printProfile,
        QString simulationProfile, QString colourSpace) override;
    void updateProofingValues(QString printProfile, PrinterType type) override;
    QStringList getProfiledPaperListForPrinter(QString printer) override;
    DeviceProfileRecord getDeviceProfileRecord(
        DeviceType type, QString name, QString paper) override;
    QStringList getDisplayProfileNames() override;
    QStringList getDisplayWithExpiredProfilesNames() override;
    QStringList getDisplayNames() override;
    // Marks the displays of the branch's monitor list connected, every other recorded display
    // not, each in the group its records are kept under (its monitorDisplayName).
    void updateDisplaysConnected(DisplayBranchData display) override;
    QHash<QString, QString> getPrinterProfileNames() override;
    bool isProfileOptimized(QString printer, QString paper) override;
    void updateWelcomeScreenSettings(bool show) override;
    bool getWelcomeScreenSettings() override;
    // 1 is stored and returned when the display has no mode yet.
    AmbientMonitoringMode getAmbientMonitoringMode(QString displayName) override;
    void setAmbientMonitoringMode(QString displayName, AmbientMonitoringMode mode) override;
    AmbientLightReminderPeriod getAmbientMonitoringPeriod(QString displayName) override;
    void setAmbientMonitoringPeriod(
        QString displayName, AmbientLightReminderPeriod period) override;

private:
    // Enters "Devices" / "Displays" / name; leave with leaveDisplay.
    bool enterDisplay(const QString &name);
    void leaveDisplay();
    void setDisplayValue(const QString &name, const QString &key, const QVariant &value);
    QStringList childGroupsOf(const QStringList &path);

    std::unique_ptr<IDeviceProfileRecordWriter> _writer;
    Clock _clock;
};
