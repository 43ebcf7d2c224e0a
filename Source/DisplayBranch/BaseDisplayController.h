#pragma once

#include <QObject>

class DisplayBranchData;
class IBroltDriver;

// Drives the monitor being calibrated towards the target luminance (and, where it can, the
// target white) before the patch series: one controller per monitor.
class BaseDisplayController : public QObject
{
    Q_OBJECT
public:
    BaseDisplayController(DisplayBranchData &branchData, IBroltDriver *driver);

    virtual bool initializeController() = 0;
    virtual void startCalibration() = 0;
    // The user left the page: the run ends without a report and the monitor is left as the
    // run started it.
    virtual void stopCalibration() = 0;

signals:
    void sgDeviceOffScreen();
    void sgFinished(bool ok);
    void sgDisplayPatchForDDC(int red, int green, int blue);
    void sgMeasurementError(int code);

public slots:
    void onDeviceState();

protected:
    DisplayBranchData &branchData;
    IBroltDriver *driver;
};
