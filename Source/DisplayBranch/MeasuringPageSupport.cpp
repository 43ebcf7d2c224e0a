/*
 * Holds the helpers the measuring pages share, working on the run's DisplayBranchData. They pick
 * the instrument, check that it can measure emissive patches now, decide whether the pages that
 * adjust the monitor by hand apply, and take the reading from a single-patch result. The rest is
 * presentation: loading pictures, colouring a status label from the application palette, and
 * running a dialog on the screen of a given window.
 */
#include "MeasuringPageSupport.h"

#include "DisplayBranchData.h"

#include <IBroltDriver.h>
#include <IBroltSettings.h>
#include <IColorTransform.h>
#include <LookResources.h>
#include <MonitorInfo.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QWindow>

namespace MeasuringPageSupport {

MeasurementDevice measurementDevice(const DisplayBranchData &branchData)
{
    // A negative supportedDevice means none was chosen, and the run falls back to DeviceKeloD3;
    // zero and above are taken directly as the enum value.
    return branchData.supportedDevice >= 0 ? MeasurementDevice(branchData.supportedDevice)
                                           : DeviceKeloD3;
}

bool checkEmissiveInstrument(DisplayBranchData &branchData, IBroltDriver *driver)
{
    const MeasurementDevice device = measurementDevice(branchData);
    // The checks short-circuit in order, so nothing is asked of a null driver or of an instrument
    // that is not connected; a calibration status of 0 fails, and any other value passes.
    if (!driver || !driver->isDeviceConnected(device) || driver->getCalibrationStatus(device) == 0
        || !driver->isDeviceInReflAndEmissiveMode(device)) {
        branchData.deviceReady = false;
        return false;
    }
    branchData.deviceReady = true;
    // The mode is only switched when the instrument is not already set for emissive patches.
    if (!driver->isDeviceReadyToMeasureEmissivePatch(device))
        driver->setDeviceToMeasureEmissivePatch(device);
    return true;
}

bool preCalPagesApply(DisplayBranchData &branchData, IBroltSettings *settings)
{
    // Each check returns false at the first reason not to show the pages; only a run that passes
    // all of them reaches the preset's own answer at the end.
    if (settings && settings->isNoDeviceIgnored())
        return false;
    const MonitorInfo *monitor = branchData.getActiveMonitorInfo();
    if (!monitor)
        return false;
    const MonitorType type = branchData.monitorType;
    if (type == LCD_MARSK || type == LAPTOP_MARSK || type == PROJECTOR)
        return false;
    if (branchData.patchMeasurementStarted)
        return false;
    // A DDC adjustment that succeeded rules the pages out only when the monitor's isEnableTavrel
    // is also set; a DDC success on any other monitor still lets them apply.
    if (branchData.ddcSucceeded && monitor->isEnableTavrel)
        return false;
    // Last, the preset must want a pre-calibration towards a target rather than native luminance,
    // and no profile may have been built in this run.
    return !branchData.isNativeLuminance() && branchData.doPreCal() && !branchData.profileCreated;
}

bool singleReading(const QList<PatchMeasurementData> &set, const DisplayBranchData &branchData,
    IColorTransform *colorTransform, PatchMeasurementData &reading)
{
    // An empty set or one with several readings gives false and leaves reading untouched.
    if (set.size() != 1)
        return false;
    reading = set.first();
    // Without a colour transform or spectral data the reading keeps the XYZ and Lab it came with;
    // otherwise both are worked out again for the branch's white point, XYZ first.
    if (reading.isSpectralDataAvailable() && colorTransform) {
        colorTransform->convertSpectral2XYZ_DravoCore_Emissive(reading, branchData.whitePoint());
        colorTransform->convertSpectral2Lab_DravoCore_Emissive(reading, branchData.whitePoint());
    }
    return true;
}

QPixmap picture(const QString &name)
{
    QPixmap pixmap;
    LookResources::loadImagePixmapFromFile(pixmap, name);
    return pixmap;
}

void setLabelColour(QLabel *label, unsigned int colour)
{
    if (!label)
        return;
    // Any value other than 1 or 2 keeps the window-text colour. The chosen role is read from the
    // application palette but written into the label's WindowText role for all colour groups, so
    // the label keeps that colour when it is inactive or disabled.
    QPalette::ColorRole role = QPalette::WindowText;
    if (colour == 1)
        role = QPalette::Highlight;
    else if (colour == 2)
        role = QPalette::ToolTipText;
    QPalette palette = label->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, QApplication::palette().color(role));
    label->setPalette(palette);
}

int execOnScreenOf(QDialog &dialog, QWidget *window)
{
    // window() climbs to the top-level widget, whose native window knows its screen; without a
    // window, or before that widget has a native window, there is no handle and the dialog is
    // shown where Qt puts it.
    QWindow *target = window ? window->window()->windowHandle() : nullptr;
    if (target && target->screen()) {
        // A dialog is created on the primary screen and, being shown, moved to its parent's.
        // Across X screens that move makes a new native window, which the X server maps while
        // the dialog counts itself hidden: never painted, and waited on blind. Made on its
        // screen before it is shown, it stays where it is.
        dialog.createWinId();
        if (QWindow *own = dialog.windowHandle())
            own->setScreen(target->screen());
    }
    return dialog.exec();
}

} // namespace MeasuringPageSupport
