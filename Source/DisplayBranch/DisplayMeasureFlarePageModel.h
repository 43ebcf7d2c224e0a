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

// The flare page: five readings of the darkened display from the viewing position, handed with
// the room's lux value to the display profile object and the run's record.
class DisplayMeasureFlarePageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    static const int FLARE_READINGS = 5;
    // Readings that do not count (another instrument's, or none) are taken again at most this
    // often in a series before it fails.
    static const int MAX_REPEATED_READINGS = 3;

    DisplayMeasureFlarePageModel(DisplayBranchData &branchData, IBroltDriver &driver,
        IBroltSettings *settings, IDeviceDialModel &dialModel,
        IMeasurementLogger *measurementLogger, QObject *parent = nullptr);
    ~DisplayMeasureFlarePageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    int getMonitorIndex() const;
    bool isMeasuring() const { return seriesRunning; }
    // What ended the last series early (MeasuringPageFaults' fault); 0 when nothing did.
    int fault() const;
    // The user left the series (the dark window closed): it ends now, nothing handed over.
    void cancelSeries();

signals:
    void sgMeasureInProgress(int count, int total);
    void sgMeasuring();
    void sgNotConnected();
    void sgDiffuserWrong();
    void sgReady();
    void sgFlareMeasurementCompleted(bool success);
    void sgPageCompleted(PageAction pageAction);
    void sgRecalculatePageNumbers();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgHidePage();

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onMeasureClicked();
    void takeNextMeasurement();
    void onColumnMeasurementComplete(
        QList<PatchMeasurementData> measurements, MeasurementDevice device);
    void onMeasurementError(int code);
    void onDeviceState();
    void onFocusChanged(QWidget *old, QWidget *now);
    void onFault(int fault);

private:
    void registerPageShownListeners();
    void unregisterPageShownListeners();
    void handOverSeries();
    // The record keeps one series: the readings of an earlier one leave it first.
    void dropEarlierFlareReadings();
    MeasurementDevice device() const;

    DisplayBranchData &branchData;
    IBroltDriver &driver;
    IBroltSettings *settings;
    IDeviceDialModel &dialModel;
    IMeasurementLogger *measurementLogger;
    int count = 0;
    int repeatedReadings = 0;
    bool seriesRunning = false;
    MeasuringPageFaults *faults;
    QList<QMetaObject::Connection> connections;
};
