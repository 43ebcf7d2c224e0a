/*
 * Holds one generation of the display run services. The constructor gives the holder no parent
 * object, and the destructor tears down all twelve services in a fixed order.
 */
#include "DisplayRunServices.h"

#include "ColorTransform.h"
#include "DeviceProfileStatusCalculator.h"
#include "DisplayDialModel.h"
#include "DisplayProfileManager.h"
#include "DisplayUtility.h"
#include "KeloD3PatchesMeasurementModel.h"
#include "PreCalBrightnessModel.h"
#include "PreCalConstrastModel.h"
#include "QtWrapper.h"
#include "QuitDisplayHandler.h"
#include "ScreenPatchesPainter.h"
#include "WindowPositionModel.h"

DisplayRunServices::DisplayRunServices()
    : QObject(nullptr)
{ }

DisplayRunServices::~DisplayRunServices()
{
    // Users before what they use.
    quitHandler.reset();
    statusCalculator.reset();
    patchPainter.reset();
    brightnessModel.reset();
    contrastModel.reset();
    patchMeasurement.reset();
    profileManager.reset();
    displayUtility.reset();
    windowPosition.reset();
    qtWrapper.reset();
    dialModel.reset();
    // This order is not the reverse of declaration order, which the members would otherwise die
    // in: patchPainter goes before the two pre-calibration models, and dialModel goes after
    // qtWrapper.
    colorTransform.reset();
}
