#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Opens the settings stores by name rather than through the application's organisation and
// application names: the tray program sets other names for itself, yet must read and write the
// calibration program's store.
class SettingsStore
{
public:
    static const QString ORGANIZATION_NAME;
    static const QString APPLICATION_NAME;
    // The product family's store shared with sibling programs.
    static const QString FAMILY_APPLICATION_NAME;

    static std::unique_ptr<QSettings> open();
    static std::unique_ptr<QSettings> openFamily();
};
