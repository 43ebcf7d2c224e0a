#pragma once

#include "IWizardPageModel.h"
#include "PatchInfo.h"

#include <CommonTypes.h>

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

class DisplayBranchData;
class IBroltDriver;
class IBroltSettings;
class IColorTransform;
class IMeasurementLogger;
class IPreCalBrightness;
class MeasuringPageFaults;
class ProfileUtility;

// The brightness page: measures red, green and blue once, then white again and again, and
// after every white tells how far its luminance is from the target, until Next or Back.
class DisplayMeasurePreCalBrightnessModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // Blocks the calling thread for the given milliseconds.
    using Sleeper = std::function<void(unsigned long)>;
    static const int PATCH_WAIT_MS = 200;

    DisplayMeasurePreCalBrightnessModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltSettings *settings, IColorTransform *colorTransform,
        IMeasurementLogger *measurementLogger, IPreCalBrightness *brightness,
        ProfileUtility *profileUtility, QObject *parent = nullptr);
    ~DisplayMeasurePreCalBrightnessModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void startMeasure();
    void stopMeasurePatches(bool goOn);
    // The user closed the page's window: it goes back at once, the reading on its way given up.
    void cancelMeasure();
    int getMonitorIndex() const;
    MonitorType getMonitorType() const;
    // How the wait before each reading is spent; by default the thread sleeps.
    void setSleeper(const Sleeper &sleeper);

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgDisplayColor(QColor color);
    void sgUpdateBrightnessIndicator(double indicator);
    void sgUpdateCurrentLuminance(int luminance);
    void sgUpdateTargetLuminance(int luminance);
    void sgEnableNextButton(bool enable);
    // The loop was cut short; the text says why, for the user once the page is down.
    void sgFaultMessage(const QString &text);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown();
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

private slots:
    void onDeviceState();
    void onMeasurementThreadFinished();
    void onMeasurementPrimariesThreadFinished();
    void onMeasurementRecieved(
        QList<PatchMeasurementData> patchMeasurements, MeasurementDevice measurementDevice);
    void onFault(int fault);

private:
    // The loop stops where it is: listeners off, the measuring phase over, nothing pending.
    void endLoop();
    void init();
    void measure(const PatchInfo &patch);
    void finishAfterStop();
    void calculateIndicator();
    void logMeasuredPatch(const PatchMeasurementData &reading);
    void registerListeners();
    void unregisterListeners();
    MeasurementDevice device() const;

    DisplayBranchData &branchData;
    IBroltDriver *driver;
    IBroltSettings *settings;
    IColorTransform *colorTransform;
    IMeasurementLogger *measurementLogger;
    IPreCalBrightness *brightness;
    ProfileUtility *profileUtility;
    QList<PatchInfo> whitePatches;
    QList<PatchInfo> primaryPatches;
    int whiteIndex = 0;
    int primaryIndex = 0;
    bool stopRequested = false;
    int pendingAction = 4;
    bool measuringPrimaries = true;
    Sleeper sleeper;
    MeasuringPageFaults *faults;
    QList<QMetaObject::Connection> connections;
};
