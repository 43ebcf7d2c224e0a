/*
 * Defines the fixed organisation and application names and opens per-user QSettings stores from
 * them. Each call returns a new object that the caller owns.
 */
#include "SettingsStore.h"

const QString SettingsStore::ORGANIZATION_NAME = QStringLiteral("Varnex");
const QString SettingsStore::APPLICATION_NAME = QStringLiteral("TintoroDisplay");
const QString SettingsStore::FAMILY_APPLICATION_NAME = QStringLiteral("Tintoro");

std::unique_ptr<QSettings> SettingsStore::open()
{
    return std::make_unique<QSettings>(QSettings::UserScope, ORGANIZATION_NAME, APPLICATION_NAME);
}

std::unique_ptr<QSettings> SettingsStore::openFamily()
{
    return std::make_unique<QSettings>(
        QSettings::UserScope, ORGANIZATION_NAME, FAMILY_APPLICATION_NAME);
}
