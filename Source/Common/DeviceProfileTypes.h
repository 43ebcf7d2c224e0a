#pragma once

// Enumerations of the per-device record store.

// Selects the store section; projectors share the displays' section.
enum DeviceType {
    DeviceTypeNone = -1,
    DeviceTypeDisplay = 0,
    DeviceTypePrinter = 1,
    DeviceTypeProjector = 2
};

enum DeviceProfileStatus {
    ProfileStatusCurrent = 1,
    ProfileStatusDue = 2,
    ProfileStatusExpired = 3
};

enum AmbientMode { Manual = 0, FromAmbient = 1 };

enum AmbientMonitoringMode {
    AmbientMonitoringOff = 0,
    AmbientMonitoringAutoCorrect = 1,
    AmbientMonitoringNotify = 2
};

enum AmbientLightReminderPeriod {
    AmbientPeriodOneMinute = 0,
    AmbientPeriodFiveMinutes = 1,
    AmbientPeriodTenMinutes = 2,
    AmbientPeriodThirtyMinutes = 3,
    AmbientPeriodSixtyMinutes = 4,
    AmbientPeriodOneDay = 5
};

// 0 and other values mean none.
enum PrinterType { PrinterTypeNone = 0, PrinterTypeCMYK = 1, PrinterTypeRGB = 2 };
