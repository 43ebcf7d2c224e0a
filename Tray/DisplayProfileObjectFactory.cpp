/*
 * Hands out one display profile object per kind, chosen by the running edition and made on the
 * first request. The factory owns each object, so callers get the same object on every call and
 * must not delete it.
 */
#include "DisplayProfileObjectFactory.h"

#include "DisplayProfileObject.h"
#include "Logger.h"
#include "Utilities.h"

DisplayProfileObjectFactory *DisplayProfileObjectFactory::getInstance()
{
    static DisplayProfileObjectFactory factory;
    return &factory;
}

DisplayProfileObject *DisplayProfileObjectFactory::create()
{
    Logger *logger = Logger::getInstance(TRAY_LOGGER_FILE);
    const SolutionEnum edition = Utilities::appFlavor();
    // These two editions use the calibration program's own pair groups; every other edition gets
    // the generic groups.
    if (edition == SolutionTintoroDisplay || edition == SolutionPendrake) {
        if (!_pavko)
            _pavko = std::make_unique<PavkoDisplayProfileObject>(logger);
        return _pavko.get();
    }
    if (!_generic)
        _generic = std::make_unique<DisplayProfileObject>(logger);
    return _generic.get();
}
