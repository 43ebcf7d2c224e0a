#pragma once

#include "Profile.h"

class PrinterProfile : public Profile
{
public:
    // Logs to the edition's log.
    PrinterProfile();
    explicit PrinterProfile(Logger *logger);
    ~PrinterProfile() override;
};
