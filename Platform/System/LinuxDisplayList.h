#pragma once

#include "IDisplayList.h"

// The monitors of DISPLAY's X screen through XRandR, matched to Qt's screens on that X screen
// by output name. With no X server (or no RandR 1.5) Qt's screens alone make the list.
class LinuxDisplayList : public IDisplayList
{
public:
    QList<DisplayDescription> displays() const override;

    // True when the list can come only from Qt's screens, which a QGuiApplication must open: an
    // X server answers but lists no monitors through RandR 1.5.
    static bool needsGuiScreens();

    // The monitor name in the EDID's descriptors, or empty.
    static QString monitorName(const QByteArray &edid);
};
