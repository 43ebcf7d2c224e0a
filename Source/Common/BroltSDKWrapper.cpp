/*
 * Supplies BroltSDKWrapperBase with the settings' instrument choice, false when no settings object
 * was given, and the utilities' edition code.
 */
#include "BroltSDKWrapper.h"

#include "IBroltSettings.h"
#include "IUtilities.h"

BroltSDKWrapper::BroltSDKWrapper(IBroltSettings *settings, IUtilities &utilities, QObject *parent)
    : BroltSDKWrapperBase(parent)
    , _settings(settings)
    , _utilities(utilities)
{ }

bool BroltSDKWrapper::isUsingBroltDevice()
{
    return _settings && _settings->isUsingBroltDevice();
}

SolutionEnum BroltSDKWrapper::getAppFlavor()
{
    return _utilities.getAppFlavor();
}
