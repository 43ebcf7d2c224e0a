#pragma once

#include <QString>

// One entry of the plain display list: a display's name and ID, nothing read from records.
class DisplayInfo
{
public:
    QString displayName;
    QString monitorDisplayName;
    bool isConnected = true;
    // The display's position in the display list, which is also its screen number.
    int displayId = -1;
    bool isPartnerDisplay = false;
    int partnerIndex = -1;
};
