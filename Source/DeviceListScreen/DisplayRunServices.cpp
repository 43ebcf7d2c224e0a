#include "DisplayRunServices.h"

#include "ColorTransform.h"
#include "DeviceProfileStatusCalculator.h"
#include "DisplayProfileManager.h"
#include "DisplayUtility.h"
#include "KeloD3PatchesMeasurementModel.h"
#include "QtWrapper.h"
#include "WindowPositionModel.h"

DisplayRunServices::DisplayRunServices()
    : QObject(nullptr)
{ }

DisplayRunServices::~DisplayRunServices()
{
    // Users before what they use.
    statusCalculator.reset();
    patchMeasurement.reset();
    profileManager.reset();
    displayUtility.reset();
    windowPosition.reset();
    qtWrapper.reset();
    colorTransform.reset();
}
