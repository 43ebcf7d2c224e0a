/*
 * Declares the ambient page model: the bounds that clamp the derived target luminance, the state
 * signals the view answers to, and the slots the view and driver call. The model keeps references
 * to the branch data, driver and dial model, so these must outlive it. It also owns the fault
 * watcher and the list of connections made while the page is shown.
 */
#pragma once

#include "IWizardPageModel.h"

#include <CommonTypes.h>
#include <PatchMeasurementData.h>

#include <QList>
#include <QMetaObject>
#include <QObject>

class DisplayBranchData;
class IBroltDriver;
class IBroltSettings;
class IDeviceDialModel;
class IMeasurementLogger;
class MeasuringPageFaults;
class QWidget;

// The ambient page: one reading of the room light in lux with the diffuser over the optics,
// kept in the run and, unless the luminance is chosen by hand, turned into the target
// luminance.
class DisplayMeasureAmbientPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // The lowest target luminance stored from a reading; a lower computed value sends
    // sgAmbientLevelLow.
    static constexpr double MIN_TARGET_LUMINANCE = 80.0;
    // The highest target luminance stored; a higher computed value sends sgAmbientLevelHigh.
    static constexpr double MAX_TARGET_LUMINANCE = 300.0;

    DisplayMeasureAmbientPageModel(DisplayBranchData &branchData, IBroltDriver &driver,
        IBroltSettings *settings, IDeviceDialModel &dialModel,
        IMeasurementLogger *measurementLogger, QObject *parent = nullptr);
    ~DisplayMeasureAmbientPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;

signals:
    void sgManualLuminance(bool manual);
    void sgMeasuring();
    void sgNotConnected();
    void sgAmbientMeasuredDiffuserWrong();
    void sgDiffuserWrong();
    void sgReady();
    void sgAmbientLevelLow(double lux);
    void sgAmbientLevelHigh(double lux);
    // Sent in manual-luminance mode: only the room's lux, with no target.
    void sgAmbientLevel(double lux);
    // Sent with the target luminance that the branch data now holds.
    void sgAmbientLevel(double lux, double targetLuminance);
    void sgPageCompleted(PageAction pageAction);
    void sgRecalculatePageNumbers();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgHidePage();
    // The reading failed or never came; the text says which.
    void sgMeasurementFault(const QString &text);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onMeasureClicked();
    void onColumnMeasurementComplete(
        QList<PatchMeasurementData> measurements, MeasurementDevice device);
    void onMeasurementError(int code);
    void onFault(int fault);
    void onDeviceState();
    void onFocusChanged(QWidget *old, QWidget *now);

private:
    void registerPageShownListeners();
    void unregisterPageShownListeners();
    void updateTargetLuminance(double lux);
    void logMeasurement(double lux);
    MeasurementDevice device() const;

    DisplayBranchData &branchData;
    IBroltDriver &driver;
    IBroltSettings *settings;
    IDeviceDialModel &dialModel;
    IMeasurementLogger *measurementLogger;
    // True from Measure until the reading, a fault or a device-state change ends it; while true,
    // results are logged but not shown.
    bool measuring = false;
    // Non-empty exactly while the page is registered; it is cleared when the page is unregistered.
    QList<QMetaObject::Connection> connections;
    // Created in the constructor with this model as parent.
    MeasuringPageFaults *faults;
};
