/*
 * Initialises the updater on the first check that has a window and keeps the result. Checks are
 * forwarded only when that result was 0. Each finished check is logged and its date is saved in
 * settings.
 */
#include "UpdateCheckModel.h"

#include "BroltSettings.h"
#include "Logger.h"

UpdateCheckModel::UpdateCheckModel(IUtilities *utilities, QWidget *window)
    : QObject(nullptr)
    , _utilities(utilities)
    , _window(window)
{
    connect(&_updater, &AutoUpdater::sgUpdateFinished, this,
        &UpdateCheckModel::onTwilightUpdateFinished);
}

UpdateCheckModel::~UpdateCheckModel() = default;

void UpdateCheckModel::beginAreUpdatesAvailableCheck(bool userRequested)
{
    // Initialisation is tried once: a failed result is kept and later calls do nothing. While the
    // window is null, nothing is initialised or checked.
    if (!_initialized && _window) {
        _initResult = _updater.init(_window);
        _initialized = true;
    }
    if (_initialized && _initResult == 0)
        _updater.checkForUpdate(userRequested);
}

void UpdateCheckModel::onTwilightUpdateFinished()
{
    Logger::getInstance(DISPLAY_LOGGER)
        ->message(QStringLiteral("Completed check for online application updates."));
    BroltSettings::getInstance()->setLastCheckUpdate();
}

void UpdateCheckModel::onBusyEnded()
{
    // A newer release found while the program was busy is looked for again, and told now.
    if (_updater.takeToldNothing())
        beginAreUpdatesAvailableCheck(false);
}
