#pragma once

#include "BroltSDKWrapperBase.h"

class IBroltSettings;
class IUtilities;

// The command queue with the settings' instrument choice and the utilities'
// edition code.
class BroltSDKWrapper : public BroltSDKWrapperBase
{
    Q_OBJECT
public:
    BroltSDKWrapper(IBroltSettings *settings, IUtilities &utilities, QObject *parent = nullptr);

    bool isUsingBroltDevice() override;
    SolutionEnum getAppFlavor() override;

protected:
    IBroltSettings *_settings;
    IUtilities &_utilities;
};
