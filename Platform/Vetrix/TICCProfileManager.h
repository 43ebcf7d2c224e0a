#pragma once

#include <QString>

// The user's ICC profiles as the operating system keeps them: where they live and which one
// each display uses. Holds no state; every answer is read when asked.
class TICCProfileManager
{
public:
    // The user's profile folder (made when missing); empty when it cannot be made.
    QString UserProfileFolder() const;
    // The default profile of the display at `displayIndex`; empty when it has none.
    QString DefaultProfilePath(int displayIndex) const;
};
