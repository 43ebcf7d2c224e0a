#pragma once

#include "BaseDisplayController.h"

#include <CommonTypes.h>
#include <PatchInfo.h>
#include <PatchMeasurementData.h>

#include <QList>
#include <QTimer>

class IBroltMeasureThread;
class IColorTransform;
class IPreCalBrightness;

// Brings a display with a built-in backlight control to the target luminance: bisects the
// backlight level against white readings, measures the primaries and white there, lets the
// brightness model turn them into the luminance the white needs before its white point is
// corrected, and bisects again for that. Runs on the GUI thread; its waits are timers.
class AppleDisplayController : public BaseDisplayController
{
    Q_OBJECT
public:
    static constexpr double MIN_BRIGHTNESS = 0.2;
    static constexpr double MAX_BRIGHTNESS = 1.0;
    static const int DEFAULT_SETTLE_MS = 5000;
    static const int DEFAULT_PATCH_SETTLE_MS = 200;
    // Longer than the instrument's own re-sends of an unanswered reading take.
    static const int DEFAULT_READING_TIMEOUT_MS = 100000;

    enum SearchState { Stopped = 0, ReadingLow = 1, ReadingHigh = 2, Bisecting = 3, Reached = 4 };
    enum Phase { FirstSearch = 0, ReadingPatches = 1, SecondSearch = 2, NotStarted = 3 };

    AppleDisplayController(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltMeasureThread *measureThread, IPreCalBrightness *brightnessModel,
        IColorTransform *colorTransform);

    bool initializeController() override;
    void startCalibration() override;
    void stopCalibration() override;

    // Waits: after a backlight change (5000 ms), after a patch (200 ms), for a reading.
    void setSettleInterval(int milliseconds) { settleMs = milliseconds; }
    void setPatchSettleInterval(int milliseconds) { patchSettleMs = milliseconds; }
    void setReadingTimeout(int milliseconds) { readingTimeoutMs = milliseconds; }

    double correctedTargetLuminance() const { return correctedTarget; }
    double currentBrightness() const { return brightness; }

public slots:
    void onMeasurementRecieved(QList<PatchMeasurementData> measurements, MeasurementDevice device);
    void onMeasurementError(int code);

private:
    bool setBrightnessAndMeasure();
    void startReading();
    void nextBrightness(double luminance);
    void process(const PatchMeasurementData &measurement);
    void startPatchPhase();
    void measureNextPatch();
    void computeCorrectedTarget();
    void finish(bool ok);
    void putBackStartingBrightness();
    void connectDriver();
    void disconnectDriver();

    IBroltMeasureThread *measureThread; // kept; readings go through the driver
    IPreCalBrightness *brightnessModel;
    IColorTransform *colorTransform;
    int service = -1; // the display's id in the display list, once it has a backlight
    int searchState = Stopped;
    int phase = NotStarted;
    double high = MAX_BRIGHTNESS;
    double low = MIN_BRIGHTNESS;
    double brightness = -1.0;
    double startingBrightness = -1.0;
    QList<PatchInfo> patches;
    int patchIndex = 0;
    double correctedTarget = 0.0;
    bool awaitingReading = false;
    int settleMs = DEFAULT_SETTLE_MS;
    int patchSettleMs = DEFAULT_PATCH_SETTLE_MS;
    int readingTimeoutMs = DEFAULT_READING_TIMEOUT_MS;
    QTimer waitTimer;
    QTimer readingTimer;
    QList<QMetaObject::Connection> driverConnections;
};
