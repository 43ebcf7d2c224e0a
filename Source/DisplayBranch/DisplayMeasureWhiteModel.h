#pragma once

#include "IWizardPageModel.h"

#include <CommonTypes.h>
#include <PatchMeasurementData.h>

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>

class DisplayBranchData;
class IBroltDriver;
class IColorTransform;
class MeasuringPageFaults;
class QTimer;

// The white page: one reading of full white that makes the display's native luminance and
// white the run's targets, before the monitor is adjusted over DDC.
class DisplayMeasureWhiteModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    static const int PATCH_WAIT_MS = 1000;

    DisplayMeasureWhiteModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IColorTransform *colorTransform, QObject *parent = nullptr);
    ~DisplayMeasureWhiteModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void startMeasure();
    int getMonitorIndex() const;
    bool isDDCEnabled() const;
    void setPatchWaitInterval(int milliseconds);
    // The user left (the page's window closed): the page goes back without its reading.
    void cancelMeasure();

signals:
    void sgDisplayColor(QColor color);
    // A reading failed; the page goes back once the user has read why.
    void sgMeasurementFailed();
    // The reading was cut short otherwise; the text says why, for the user once the page is
    // down.
    void sgFaultMessage(const QString &text);
    void sgPageCompleted(PageAction pageAction);
    void sgRecalculatePageNumbers();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgHidePage();

public slots:
    void onFault(int fault);
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onMeasure();
    void onDeviceState();
    void onMeasurementRecieved(
        QList<PatchMeasurementData> patchMeasurements, MeasurementDevice measurementDevice);
    void onMeasurementError(int code);

private:
    void registerListeners();
    void unregisterPageShownListeners();
    MeasurementDevice device() const;

    DisplayBranchData &branchData;
    IBroltDriver *driver;
    IColorTransform *colorTransform;
    QColor whiteColor;
    QTimer *measureTimer;
    MeasuringPageFaults *faults;
    QList<QMetaObject::Connection> connections;
};
