#pragma once

#include "Profile.h"

// A display profile: also its display parameters, taken from the embedded CxF3 record.
class DisplayProfile : public Profile
{
public:
    // Logs to the edition's tray log.
    DisplayProfile();
    explicit DisplayProfile(Logger *logger);
    ~DisplayProfile() override;

    bool hasLumisk() override;
    bool getAmbient(double &lux) override;
    // Makes the parameters (which the caller then owns) and fills them from the embedded record;
    // a profile without one keeps the defaults.
    virtual bool createProfileParamsRef(int &status);
};
