#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"

#include <QDateTime>
#include <QString>

// What the store keeps about one profiled display, projector or printer.
class DeviceProfileRecord
{
public:
    // The empty record: what a device without a group in the store reads as.
    DeviceProfileRecord() = default;
    // Field order, except that calibrationMatrix comes right after isAmbientLevelNative.
    DeviceProfileRecord(int type, const QString &name, const QString &paperName,
        const QString &profileFilename, const QDateTime &profileCreatedDate,
        bool isProfileOptimized, int displayType, int reminder, bool enableDDC,
        bool advancedCalibration, int luminanceMode, bool preCal, int whitePoint,
        double ambientLevel, double ambientLux, bool isAmbientLevelNative,
        const QString &calibrationMatrix, bool flareCorrection, bool printSimulation,
        int ambientMonitoringMode, int ambientMonitoringPeriod, const QString &presetKeyName);

    int type = DeviceTypeNone;
    QString name;
    QString paperName;
    QString profileFilename;
    QDateTime profileCreatedDate;
    bool isProfileOptimized = false;
    int displayType = NOT_RECOGNISED;
    int reminder = 7;
    bool enableDDC = false;
    bool advancedCalibration = false;
    int luminanceMode = FromAmbient;
    bool preCal = false;
    int whitePoint = WhitePointD65;
    double ambientLevel = 120.0; // cd/m2; -1.0 when native
    double ambientLux = 0.0;
    bool isAmbientLevelNative = false;
    bool flareCorrection = false;
    bool printSimulation = true;
    int ambientMonitoringMode = AmbientMonitoringOff;
    int ambientMonitoringPeriod = AmbientPeriodFiveMinutes;
    QString calibrationMatrix;
    QString presetKeyName = QStringLiteral("DEFAULT");
};
