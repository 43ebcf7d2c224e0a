#pragma once

#include "BaseDisplayController.h"

#include <memory>

class CalTargetDisplayBrolt;
class IBroltMeasureThread;
class IColorTransform;
class IVessondDDCWrapper;
class VessondDDCCalibratorThread;

// Adjusts a monitor over DDC/CI through the DDC library. Everything the library does runs on
// the calibrator's worker thread; this object and its signals stay on the GUI thread.
class VessondDisplayController : public BaseDisplayController
{
    Q_OBJECT
public:
    VessondDisplayController(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltMeasureThread *measureThread, IColorTransform *colorTransform);
    // For tests: another library behind the wrapper.
    VessondDisplayController(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltMeasureThread *measureThread, IColorTransform *colorTransform,
        std::unique_ptr<IVessondDDCWrapper> wrapper);
    ~VessondDisplayController() override;

    // True when the monitor is on the desktop; the library itself is started and asked about
    // the monitor on the worker, whose run then ends at once when it cannot be adjusted.
    bool initializeController() override;
    void startCalibration() override;
    void stopCalibration() override;

    CalTargetDisplayBrolt *patchDisplay() const { return display; }
    VessondDDCCalibratorThread *calibratorThread() const { return calibrator; }
    // The white the library is asked for: false without one; -1, -1 for the native white.
    bool targetWhite(double &x, double &y) const;

public slots:
    void onMeasurementError(int code);
    void onFinished(bool ok);

private:
    void connectListeners();
    void disconnectListeners();
    void abortRun();

    std::unique_ptr<IVessondDDCWrapper> wrapper;
    IBroltMeasureThread *measureThread;
    IColorTransform *colorTransform;
    CalTargetDisplayBrolt *display;
    VessondDDCCalibratorThread *calibrator;
    bool initResult = false;
    bool listenersConnected = false;
    QList<QMetaObject::Connection> listeners;
};
