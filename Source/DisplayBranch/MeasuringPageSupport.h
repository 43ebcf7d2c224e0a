#pragma once

#include <CommonTypes.h>

#include <PatchMeasurementData.h>

#include <QList>
#include <QPixmap>
#include <QString>

class DisplayBranchData;
class IBroltDriver;
class IColorTransform;
class IBroltSettings;
class QDialog;
class QLabel;
class QWidget;

// What the measuring pages share: the run's instrument, its readiness for emissive readings,
// when the pages that adjust the monitor by hand apply, and their pictures and label colours.
namespace MeasuringPageSupport {

// The instrument the run measures with.
MeasurementDevice measurementDevice(const DisplayBranchData &branchData);

// Connected, calibrated and in the display position: sets the run's deviceReady and puts the
// instrument in its emissive mode when it is not yet; otherwise clears deviceReady.
bool checkEmissiveInstrument(DisplayBranchData &branchData, IBroltDriver *driver);

// When the pages that adjust the monitor by hand apply at all: an instrument is used, a
// display (not a projector or an already matched display kind) is being profiled, no patch
// series or built profile has come before, the monitor was not adjusted over DDC, and the preset
// asks for a pre-calibration towards a target luminance.
bool preCalPagesApply(DisplayBranchData &branchData, IBroltSettings *settings);

// The one reading a measurement set of the pages' single patches holds, its XYZ and Lab
// worked out from its spectrum when it has one; false when the set is not one reading.
bool singleReading(const QList<PatchMeasurementData> &set, const DisplayBranchData &branchData,
    IColorTransform *colorTransform, PatchMeasurementData &reading);

// A picture of the program by name; empty (and logged) when it is missing.
QPixmap picture(const QString &name);

// The status label's text colour: 0 the window text, 1 the highlight, 2 the result colour.
// The look's highlighted-text colour is white for dark selections; on the page the highlight
// colour itself is what stands out.
void setLabelColour(QLabel *label, unsigned int colour);

// Shows the dialog modal on the X screen of `window` (the primary screen without one) and
// returns its result once the user has answered it.
int execOnScreenOf(QDialog &dialog, QWidget *window);

} // namespace MeasuringPageSupport
