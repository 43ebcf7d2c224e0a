#pragma once

#include "QtSingleApplication.h"

// The calibration program's application object: one instance per user, and able to keep the
// displays awake while a calibration runs.
class PowerAwareApplication : public QtSingleApplication
{
    Q_OBJECT
public:
    PowerAwareApplication(int &argc, char **argv);

    static PowerAwareApplication *instance();

    // Keeps the displays from sleeping until enableSleep; a second call holds nothing more.
    void disableSleep();
    // Lets the displays sleep again; harmless when nothing is held. The destructor does not
    // release a held inhibit: callers end it before.
    void enableSleep();
};
