/*
 * Builds the Linux services, giving the profile store and backlight the display list.
 */
#include "LinuxServices.h"

LinuxServices::LinuxServices()
    : m_profileStore(m_displayList, LinuxProfileStore::defaultStateFolder())
    , m_backlight(m_displayList)
{ }
