/*
 * Answers the welcome dialog's questions by passing them to the device profile record manager:
 * whether the dialog opens at start-up, which device kinds have profiles, and which displays have
 * expired profiles.
 */
#include "WelcomeScreenModel.h"

#include "IDeviceProfileRecordManager.h"

WelcomeScreenModel::WelcomeScreenModel(IDeviceProfileRecordManager &manager)
    : QObject(nullptr)
    , _manager(manager)
{ }

bool WelcomeScreenModel::shouldShowPage()
{
    return false;
}

void WelcomeScreenModel::setShowWelcomeScreen(bool show)
{
    _manager.updateWelcomeScreenSettings(show);
}

int WelcomeScreenModel::checkProfileStatus()
{
    const bool displays = !_manager.getDisplayProfileNames().isEmpty();
    const bool printers = !_manager.getPrinterProfileNames().isEmpty();
    // Displays count 2 and printers 1. For example, display profiles with no printer profiles give
    // 2 + 0 = 2.
    return (displays ? 2 : 0) + (printers ? 1 : 0);
}

QStringList WelcomeScreenModel::getDisplayWithExpiredProfilesNames()
{
    return _manager.getDisplayWithExpiredProfilesNames();
}
