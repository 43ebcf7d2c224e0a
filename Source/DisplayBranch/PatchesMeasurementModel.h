#pragma once

#include "IPatchesMeasurementModel.h"

#include <CommonTypes.h>
#include <PatchMeasurementData.h>

#include <QColor>
#include <QList>
#include <QObject>

#include <functional>

class DisplayBranchData;
class IBroltDriver;
class IColorTransform;
class IMeasurementLogger;
class IUtilities;

// Measures a list of patches: announces each colour, waits for the display to settle, takes
// one reading of it and stores the reading in its patch; or takes one reading of the screen as
// it is. The page that started it paints the announced colour before the announcement returns.
// GUI thread only.
class PatchesMeasurementModel : public QObject, public IPatchesMeasurementModel
{
    Q_OBJECT
public:
    static const int NUM_MEASURMENTS_PER_COLOR = 1;
    // Blocks the calling thread for the given milliseconds.
    using Sleeper = std::function<void(unsigned long)>;

    PatchesMeasurementModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IColorTransform *colorTransform, IMeasurementLogger *measurementLogger,
        IUtilities *utilities, QObject *parent = nullptr);
    ~PatchesMeasurementModel() override;

    bool measurePatches(QList<PatchInfo> patches, bool suspendAero) override;
    void measureSinglePatchDoNotUpdateDisplay(bool suspendAero) override;
    void stopMeasurePatches() override;
    void reset() override;
    void abandonMeasurePatches() override;

    // How the settle time is waited for; by default the thread sleeps.
    void setSleeper(const Sleeper &sleeper);

signals:
    void sgMeasurementsSuccessful(QList<PatchInfo> patches);
    void sgSingleMeasurementsSuccessful(PatchMeasurementData patchMeasured);
    void sgDisplayColor(QColor color);
    void sgMeasurementError();

public slots:
    void onMeasurementRecieved(
        QList<PatchMeasurementData> patchMeasurements, MeasurementDevice measurementDevice);
    void measurementFinished();

protected:
    DisplayBranchData &branchData;
    IBroltDriver *driver;

private:
    void registerListeners();
    void unregisterPageShownListeners();
    void measureNextPatch(bool showColor);
    void requestReading();
    void storePatch(const PatchMeasurementData &reading);
    void cleanAndEmitSuccesMeasurements();
    void enableAeroEffect(bool enable);
    MeasurementDevice measurementDevice() const;

    IColorTransform *colorTransform;
    IMeasurementLogger *measurementLogger;
    IUtilities *utilities;
    int aeroRoundLimit = 0;
    int aeroRoundCount = 0;
    QList<PatchInfo> patches;
    PatchMeasurementData singleResult;
    int currentIndex = 0;
    bool stopRequested = false;
    bool singleMode = false;
    bool aeroWasOn = false;
    bool aeroSuspended = true;
    int settleTimeMs = 300;
    int readingsForCurrent = 0;
    Sleeper sleeper;
    QList<QMetaObject::Connection> connections;
};
