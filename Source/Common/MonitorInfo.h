#pragma once

#include "CommonTypes.h"

#include <QPoint>
#include <QString>

// One connected display as the display list reports it.
class MonitorInfo
{
public:
    // The system's name for the display, cleaned; empty when it reports none.
    QString displayName;
    // displayName, or a numbered "Display %1" for a nameless display: the name shown to the
    // user and the key of the display's per-device record.
    QString monitorDisplayName;
    QString hardwareId;
    bool isEnableTavrel = false;
    MonitorType monitorType = NOT_RECOGNISED;
    bool isPrimary = false;
    bool isAppleDisplay = false;
    int monitorIndex = -1;
    QString monitorMatrixCalibration;
    QPoint windowTopLeft;
    QString partnerSerialNumber;
};
