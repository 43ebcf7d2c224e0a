/*
 * Picks the dial positions that end a step: PROJECTOR allows DialEmissive, other displays
 * DialReflectiveAndEmissive, and calibration demands DialAmbient until ambient is measured or
 * luminance is manual.
 */
#include "DisplayDialModel.h"

#include "DisplayBranchData.h"

DisplayDialModel::DisplayDialModel(DisplayBranchData &branchData)
    : _branchData(branchData)
{ }

DeviceDialPosition DisplayDialModel::getAmbientAllowedExitPosition()
{
    return _branchData.monitorType == PROJECTOR ? DialEmissive : DialReflectiveAndEmissive;
}

QList<DeviceDialPosition> DisplayDialModel::getCalibrationAllowedExitPositions()
{
    if (_branchData.ambientMeasured || _branchData.manualLuminance())
        return {getAmbientAllowedExitPosition()};
    return {DialAmbient};
}
