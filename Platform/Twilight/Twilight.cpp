/*
 * C entry points. Initialisation checks, in this order, the block pointer, the block version, a
 * running application and the feed address, then configures the shared updater; the other two
 * calls do nothing before it exists.
 */
#include "Twilight.h"

#include "TwilightUpdater.h"

#include <QCoreApplication>
#include <QUrl>

int TwilightInitialize(const TwilightParameters *parameters)
{
    if (!parameters)
        return TwilightNoParameters;
    if (parameters->blockVersion != TwilightParameterBlockVersion)
        return TwilightUnsupportedBlock;
    if (!QCoreApplication::instance())
        return TwilightNoApplication;
    // A null address becomes an empty URL, which isAcceptedFeed refuses. The text is converted
    // into a QString at once, so the caller's buffer is not read after the call.
    const QUrl feed(QString::fromLatin1(parameters->feedAddress ? parameters->feedAddress : ""));
    if (!TwilightUpdater::isAcceptedFeed(feed))
        return TwilightBadFeedAddress;
    TwilightUpdater::instance()->configure(feed, parameters->applicationBusy,
        parameters->checkFinished, parameters->context, parameters->showWindow);
    return TwilightOk;
}

void TwilightCheckForUpdates(bool userRequested)
{
    if (TwilightUpdater *updater = TwilightUpdater::existingInstance())
        updater->checkForUpdates(userRequested);
}

void TwilightForgetContext(void *context)
{
    if (TwilightUpdater *updater = TwilightUpdater::existingInstance())
        updater->forgetContext(context);
}
