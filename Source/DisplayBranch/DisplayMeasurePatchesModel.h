#pragma once

#include "IWizardPageModel.h"
#include "PatchInfo.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>

class DisplayBranchData;
class IBroltDriver;
class IBroltSettings;
class IMeasurementLogger;
class IPatchesMeasurementModel;
class IUtilities;
class MeasuringPageFaults;

// The patch-series page: checks that the instrument sees the display (a black and a white
// patch), then measures the display profile object's two target sets and hands their readings
// back to it. GUI thread only.
class DisplayMeasurePatchesModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // The patches a whole series is taken to show, the black and white check included.
    static const int DEFAULT_TOTAL_PATCHES = 119;
    // Least white-minus-black luminance (cd/m2) that shows the instrument sees the screen.
    static constexpr double MIN_ON_SCREEN_DELTA_Y = 10.0;

    DisplayMeasurePatchesModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltSettings *settings, IMeasurementLogger *measurementLogger, IUtilities *utilities,
        IPatchesMeasurementModel *patchesModel, QObject *parent = nullptr);
    ~DisplayMeasurePatchesModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

    void startMeasure();
    void stopMeasurePatches();
    // Stops the series as Cancel does, without waiting for the reading on its way: it is given
    // up. The page is then left with onPreviousPageClicked().
    void abandonSeries();
    bool deviceOnScreen() const { return deviceIsOnScreen; }
    int getMonitorIndex() const;
    // What ended the last series against the user's will, as MeasuringPageFaults tells it;
    // 0 when nothing did.
    int fault() const;

signals:
    void sgMeasurementsDone(bool isSuccessMeasurements);
    void sgDisplayColor(QColor color);
    void sgStatusMessage(const QString &message);
    void sgGoBack();
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);

public slots:
    void onDeviceState();
    void onDisplayColor(QColor color);
    void onMeasurementsSuccessful(QList<PatchInfo> patches);
    void onMeasurementError();
    void onFault(int fault);

private:
    enum Phase { PhaseFirstTargets = 0, PhaseSecondTargets = 1, PhaseOnScreenCheck = 2 };

    void registerListeners();
    void unregisterListeners();
    void resetSeries();
    void measureNextPatchSet();
    void logAllMeasuredPatches(const QList<PatchInfo> &patches);
    bool handOverToProfileObject(QList<PatchInfo> &patches);

    DisplayBranchData &branchData;
    IBroltDriver *driver;
    IBroltSettings *settings;
    IMeasurementLogger *measurementLogger;
    IUtilities *utilities;
    IPatchesMeasurementModel *patchesModel;
    bool stopped = false;
    QList<PatchInfo> patches;
    int estimatedSeriesMs = 300000;
    int patchesShown = 0;
    bool deviceIsOnScreen = false;
    int phase = PhaseOnScreenCheck;
    QList<QMetaObject::Connection> connections;
    MeasuringPageFaults *faults;
};
