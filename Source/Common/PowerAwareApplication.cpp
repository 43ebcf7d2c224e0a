#include "PowerAwareApplication.h"

#include "ISleepInhibitor.h"
#include "SystemServices.h"

PowerAwareApplication::PowerAwareApplication(int &argc, char **argv)
    : QtSingleApplication(argc, argv, true)
{ }

PowerAwareApplication *PowerAwareApplication::instance()
{
    return qobject_cast<PowerAwareApplication *>(QCoreApplication::instance());
}

void PowerAwareApplication::disableSleep()
{
    // A refused inhibit leaves the program running without it, as the platform decides.
    SystemServices::instance().sleepInhibitor().inhibit(QStringLiteral("NoDisplaySleepAssertion"));
}

void PowerAwareApplication::enableSleep()
{
    SystemServices::instance().sleepInhibitor().release();
}
