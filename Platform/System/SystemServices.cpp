/*
 * Keeps the process's single set of operating-system services behind one mutex. The first call to
 * instance() builds them for the backend the environment names, and install() replaces them later.
 * Both share the same static pointer, so install() destroys the services any earlier instance()
 * call returned.
 */
#include "SystemServices.h"

#include "LinuxServices.h"
#include "SimulatedServices.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &instanceMutex()
{
    static QMutex mutex;
    return mutex;
}

// Function-local statics are made at first use, so the mutex and the pointer exist even when
// instance() is called from another static initialiser.
std::unique_ptr<SystemServices> &installed()
{
    static std::unique_ptr<SystemServices> services;
    return services;
}

} // namespace

SystemServices::~SystemServices() = default;

SystemServices &SystemServices::instance()
{
    QMutexLocker locker(&instanceMutex());
    std::unique_ptr<SystemServices> &services = installed();
    if (!services)
        services = create(backendFromEnvironment());
    return *services;
}

void SystemServices::install(std::unique_ptr<SystemServices> services)
{
    QMutexLocker locker(&instanceMutex());
    installed() = std::move(services);
}

SystemServices::Backend SystemServices::backendFromEnvironment()
{
    // Case and surrounding spaces are ignored, so " Linux " selects the Linux backend.
    const QString name = qEnvironmentVariable("TINTORO_PLATFORM").trimmed().toLower();
    if (name == QLatin1String("linux"))
        return Backend::Linux;
    // Anything else stays on the simulated world, so a profile of a simulated panel never
    // reaches a real display by accident.
    if (!name.isEmpty() && name != QLatin1String("sim"))
        qWarning("TINTORO_PLATFORM=%s is unknown; using the simulated world", qPrintable(name));
    return Backend::Simulated;
}

std::unique_ptr<SystemServices> SystemServices::create(Backend backend)
{
    if (backend == Backend::Linux)
        return std::make_unique<LinuxServices>();
    return std::make_unique<SimulatedServices>();
}
