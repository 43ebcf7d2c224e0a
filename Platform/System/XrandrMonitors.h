#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

class X11Connection;

// The monitors XRandR reports (RandR 1.5), primary first and then in the server's order.
class XrandrMonitors
{
public:
    struct Monitor
    {
        QString name; // the output name for a monitor of one output ("DP-1")
        QRect geometry;
        bool primary = false;
        QByteArray edid; // of the monitor's first output; empty when it has none
        unsigned long crtc = 0; // of the monitor's first output; 0 when it has none
    };

    // False when the server has no RandR 1.5.
    static bool read(const X11Connection &connection, QList<Monitor> &monitors);
};
