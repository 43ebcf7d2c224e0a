#pragma once

#include <QObject>
#include <QString>

// Installs a rebuilt profile for a display through the colour library's own install call (the
// tray does not go through the calibration program's install tool).
class TrayProfileInstaller : public QObject
{
    Q_OBJECT
public:
    // True for an empty path (nothing to do); otherwise fills `errorText` when it fails.
    static bool installAndActivateProfile(
        const QString &profilePath, int displayIndex, QString &errorText);
};
