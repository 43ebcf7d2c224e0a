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
class PreCalConstrastModel;
class MeasuringPageFaults;
class QTimer;

// The contrast page: measures white and a 95% grey in turn, without end, and after each pair
// tells which way to turn the contrast control, until Next or Back.
class DisplayMeasurePreCalContrastModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    static const int PATCH_WAIT_MS = 200;

    DisplayMeasurePreCalContrastModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltSettings *settings, IColorTransform *colorTransform,
        IPreCalConstrastModel *contrastModel, QObject *parent = nullptr);
    ~DisplayMeasurePreCalContrastModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void startMeasure();
    void stopMeasurePatches(bool goOn);
    // The user closed the page's window: it goes back at once, the reading on its way given up.
    void cancelMeasure();
    int getMonitorIndex() const;
    MonitorType getMonitorType() const;
    // The wait between showing a patch and reading it; the event loop runs meanwhile.
    void setPatchWaitInterval(int milliseconds);

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgDisplayColor(QColor color);
    void sgUpdateContrastIndicator(double indicator);
    // The loop was cut short; the text says why, for the user once the page is down.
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
    void finishAfterStop();
    void registerListeners();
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
