#pragma once

#include "IWizardPageModel.h"
#include "PatchInfo.h"

#include <CommonTypes.h>

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>

class DisplayBranchData;
class IBroltDriver;
class IBroltSettings;
class IColorTransform;
class IPreCalConstrastModel;
class MeasuringPageFaults;
class QTimer;

// The contrast clip test: white and a 95% grey three times each, without the user, and whether
// the contrast is already right; then on by itself.
class DisplayContrastClipTestModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    static const int PATCH_WAIT_MS = 200;
    // The clip test passes strictly inside this band.
    static constexpr double PASS_BAND = 0.1;

    DisplayContrastClipTestModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltSettings *settings, IColorTransform *colorTransform,
        IPreCalConstrastModel *contrastModel, QObject *parent = nullptr);

    bool shouldShowPage(PageAction pageAction) override;
    void startMeasure();
    void stopMeasurePatches(bool goOn);
    // The user closed the page's window: it goes back at once, the reading on its way given up.
    void cancelMeasure();
    int getMonitorIndex() const;
    MonitorType getMonitorType() const;
    void setPatchWaitInterval(int milliseconds);

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgDisplayColor(QColor color);
    void sgClipTestComplete();
    // The test was cut short; the text says why, for the user once the page is down.
    void sgFaultMessage(const QString &text);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown();
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

private slots:
    void onFault(int fault);
    void onMeasurementRecieved(
        QList<PatchMeasurementData> patchMeasurements, MeasurementDevice measurementDevice);
    void onDeviceState();
    void onMeasurementThreadFinished();
    void takeMeasurement();

private:
    // The loop stops where it is: listeners off, the measuring phase over, nothing pending.
    void endLoop();
    void measureCurrent();
    void unregisterListeners();
    MeasurementDevice device() const;

    DisplayBranchData &branchData;
    IBroltDriver *driver;
    IBroltSettings *settings;
    IColorTransform *colorTransform;
    IPreCalConstrastModel *contrastModel;
    QList<PatchInfo> patches;
    int index = 0;
    bool stopRequested = false;
    int pendingAction = 4;
    bool whitePointStored = false;
    QTimer *patchTimer;
    MeasuringPageFaults *faults;
    QList<QMetaObject::Connection> connections;
};
