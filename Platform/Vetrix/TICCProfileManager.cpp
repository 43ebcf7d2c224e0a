/*
 * Forwards both questions to the profile store of the SystemServices instance and keeps no answer
 * between calls.
 */
#include "TICCProfileManager.h"

#include "IProfileStore.h"
#include "SystemServices.h"

QString TICCProfileManager::UserProfileFolder() const
{
    return SystemServices::instance().profileStore().userProfileFolder();
}

QString TICCProfileManager::DefaultProfilePath(int displayIndex) const
{
    return SystemServices::instance().profileStore().defaultProfile(displayIndex);
}
