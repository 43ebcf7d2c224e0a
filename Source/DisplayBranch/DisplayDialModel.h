#pragma once

#include "IDeviceDialModel.h"

class DisplayBranchData;

// The display branch's answer to which dial positions let the user leave a measuring step.
class DisplayDialModel : public IDeviceDialModel
{
public:
    // The branch data outlives the model.
    explicit DisplayDialModel(DisplayBranchData &branchData);

    QList<DeviceDialPosition> getCalibrationAllowedExitPositions() override;
    DeviceDialPosition getAmbientAllowedExitPosition() override;

private:
    DisplayBranchData &_branchData;
};
