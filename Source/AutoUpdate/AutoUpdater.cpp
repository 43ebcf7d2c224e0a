/*
 * Connects the program to the update framework. init() fills a parameter block with the feed
 * address and three static callbacks, and passes this object as their context. Each callback casts
 * that context back and routes busy queries, finished notices and report windows to the stored
 * hooks or to sgUpdateFinished. init() must run before checkForUpdate(), and the destructor tells
 * the framework to forget this context.
 */
#include "AutoUpdater.h"

#include "BroltSettings.h"
#include "Logger.h"
#include "Twilight.h"

#include <QApplication>

const QString AutoUpdater::DEFAULT_FEED_ADDRESS = QStringLiteral(
    "https://www.varnex.example/Downloads/AutoUpdate/TintoroDisplay_mac_appcast.xml");

AutoUpdater::AutoUpdater()
    : QObject(nullptr)
{ }

AutoUpdater::~AutoUpdater()
{
    // A check still running must not call back into a destroyed updater.
    TwilightForgetContext(this);
}

int AutoUpdater::init(QWidget *mainWidget)
{
    _mainWidget = mainWidget;
    // An empty settings address falls back to DEFAULT_FEED_ADDRESS.
    QByteArray feed = BroltSettings::getInstance()->getUpdateURL().toLatin1();
    if (feed.isEmpty())
        feed = DEFAULT_FEED_ADDRESS.toLatin1();

    TwilightParameters parameters {};
    parameters.blockVersion = TwilightParameterBlockVersion;
    parameters.feedAddress = feed.constData();
    parameters.applicationBusy = &AutoUpdater::ApplicationBusyCallback;
    parameters.checkFinished = &AutoUpdater::UpdateCheckFinishedCallback;
    parameters.context = this;
    parameters.showWindow = &AutoUpdater::ShowWindowCallback;
    // A non-zero result is logged and returned, so the caller can hold back later checks.
    const int result = TwilightInitialize(&parameters);
    if (result != 0)
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Auto-update library initialization failure = %1.").arg(result));
    return result;
}

void AutoUpdater::checkForUpdate(bool userRequested)
{
    TwilightCheckForUpdates(userRequested);
}

QWidget *AutoUpdater::getMainWidget() const
{
    // The stored widget is a QPointer, so it reads null if it was never set or has been deleted.
    // In that case the first top-level widget titled with the application name is used, and null
    // is returned when none matches.
    if (_mainWidget)
        return _mainWidget;
    const QString name = QCoreApplication::applicationName();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == name)
            return widget;
    }
    return nullptr;
}

int AutoUpdater::ApplicationBusyCallback(void *context)
{
    auto *updater = static_cast<AutoUpdater *>(context);
    // Answers 0 (not busy) when there is no context, no busy hook, or the hook says false.
    // Otherwise it records that this check was silenced, so takeToldNothing() can report it later.
    if (!updater || !updater->_busy || !updater->_busy())
        return 0;
    updater->_toldNothing = true;
    return 1;
}

void AutoUpdater::UpdateCheckFinishedCallback(void *context)
{
    if (auto *updater = static_cast<AutoUpdater *>(context))
        emit updater->sgUpdateFinished();
}

void AutoUpdater::ShowWindowCallback(void *window, void *context)
{
    auto *report = static_cast<QWidget *>(window);
    auto *updater = static_cast<AutoUpdater *>(context);
    // A null window is ignored. Otherwise the report goes to the shower hook, or is shown directly
    // when no hook is set.
    if (!report)
        return;
    if (updater && updater->_shower)
        updater->_shower(report);
    else
        report->show();
}
