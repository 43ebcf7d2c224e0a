#pragma once

#include "CDigitalController.h"

// The controller of a monitor without usable DDC/CI: nothing digital about it.
class CNullController : public CDigitalController
{
public:
    using CDigitalController::CDigitalController;

    const char *GetControllerType() override { return "<<Null Controller>>"; }
    int IsDigitallyEnabled() override { return 0; }
    int DefaultBrightnessEnabledValue() override { return 0; }
    int DefaultContrastEnabledValue() override { return 0; }
};

// Every monitor holds it until the inventory gives the monitor a controller of its own.
CNullController *sharedNullController();
