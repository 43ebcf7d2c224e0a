/*
 * Declares the settings store's operations in three groups: printer records keyed by printer and
 * paper names, display records and per-display settings keyed by display name, and program-wide
 * settings such as the welcome screen. The update methods take whole branch data, while the
 * queries take plain names and return lists, hashes or single records.
 */
#pragma once

#include "DeviceProfileRecord.h"
#include "DeviceProfileTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Forward declarations are enough, even for the by-value parameter of updateDisplaysConnected,
// because a function declaration may name an incomplete type; callers and implementations include
// the full classes.
class DisplayBranchData;
class PrinterBranchData;

// Reads and writes the per-device records of the settings store, which the tray program reads
// too.
class IDeviceProfileRecordManager
{
public:
    virtual ~IDeviceProfileRecordManager() = default;

    virtual void updatePrinterProfileRecord(PrinterBranchData &printer) = 0;
    virtual void updateDisplayProfileRecord(DisplayBranchData &display) = 0;
    virtual void updateDisplaySpecificSetting(
        const QString &key, const QVariant &value, const QString &displayName)
        = 0;
    virtual QString removePrinterProfileRecord(const QString &printer, const QString &paper) = 0;
    // Two overloads: this one sets every proofing field at once from the soft-proof and simulation
    // switches and three names; the one below takes only a print profile and a printer type.
    virtual void updateProofingValues(bool softProof, bool simulation, QString printProfile,
        QString simulationProfile, QString colourSpace)
        = 0;
    virtual void updateProofingValues(QString printProfile, PrinterType type) = 0;
    virtual QStringList getProfiledPaperListForPrinter(QString printer) = 0;
    virtual DeviceProfileRecord getDeviceProfileRecord(DeviceType type, QString name, QString paper)
        = 0;
    virtual QStringList getDisplayProfileNames() = 0;
    virtual QStringList getDisplayWithExpiredProfilesNames() = 0;
    virtual QStringList getDisplayNames() = 0;
    virtual void updateDisplaysConnected(DisplayBranchData display) = 0;
    virtual QHash<QString, QString> getPrinterProfileNames() = 0;
    virtual bool isProfileOptimized(QString printer, QString paper) = 0;
    virtual void updateWelcomeScreenSettings(bool show) = 0;
    virtual bool getWelcomeScreenSettings() = 0;
    virtual AmbientMonitoringMode getAmbientMonitoringMode(QString displayName) = 0;
    virtual void setAmbientMonitoringMode(QString displayName, AmbientMonitoringMode mode) = 0;
    virtual AmbientLightReminderPeriod getAmbientMonitoringPeriod(QString displayName) = 0;
    virtual void setAmbientMonitoringPeriod(QString displayName, AmbientLightReminderPeriod period)
        = 0;
};
