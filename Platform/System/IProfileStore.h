#pragma once

#include <QString>

// Where the user's ICC profiles live and which one each display uses.
class IProfileStore
{
public:
    virtual ~IProfileStore() = default;
    // The user's profile folder (created when missing); empty when it cannot be made.
    virtual QString userProfileFolder() const = 0;
    // Absolute path of the display's default profile, or empty when it has none.
    virtual QString defaultProfile(int displayId) const = 0;
    // Makes the profile at `path` the display's default; an empty path clears it.
    virtual bool setDefaultProfile(int displayId, const QString &path) = 0;
};
