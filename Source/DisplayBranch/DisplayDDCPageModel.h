#pragma once

#include "IWizardPageModel.h"

#include <QMap>
#include <QObject>
#include <QString>

class BaseDisplayController;
class DisplayBranchData;
class IBroltDriver;
class IBroltMeasureThread;
class IColorTransform;
class IPreCalBrightness;
class IWindowPositionModel;

// The automatic monitor-adjustment page: before the patch series the program adjusts the
// monitor itself, a display with a built-in backlight through its brightness, another monitor
// over DDC/CI. The page moves on by itself: forward when the adjustment ends, back when the
// instrument is off the screen or fails. Its result is the run's ddcSucceeded flag.
class DisplayDDCPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    DisplayDDCPageModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltMeasureThread *measureThread, IColorTransform *colorTransform,
        IWindowPositionModel *windowPositionModel, IPreCalBrightness *brightness,
        QObject *parent = nullptr);
    ~DisplayDDCPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    int getMonitorIndex() const;
    // The controller of a monitor, made on first use and kept while the page lives.
    BaseDisplayController *controllerFor(int monitorIndex);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onDisplayPatchForDDC(int red, int green, int blue);
    void onFinishDDC(bool ok);
    void onDeviceOffScreen();
    void onMeasurementError(int code);
    // The user left the page (its window closed): the run stops and the page goes back.
    void cancelAdjustment();
    // The program is leaving: the run stops and reports nothing more.
    void stopAdjustment();

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgNextPageClicked();
    void sgDisplayPatchForDDC(int red, int green, int blue);
    void sgFinishMeasurments(bool ok);
    void sgShowWizardPage();
    void sgDDCError();
    void sgMeasurementError();
    void sgIsAppleDisplay(bool apple);
    // The adjustment was cut short; the text says why, for the user once the page is down.
    void sgFaultMessage(const QString &text);

private:
    static QString measurementName();
    bool isAppleDisplay(int monitorIndex) const;
    void startAdjustment();
    void connectController();
    void disconnectController();

    DisplayBranchData &branchData;
    IBroltDriver *driver;
    IBroltMeasureThread *measureThread;
    IColorTransform *colorTransform;
    IWindowPositionModel *windowPositionModel;
    IPreCalBrightness *brightness;
    BaseDisplayController *controller = nullptr;
    QMap<int, BaseDisplayController *> controllers;
    bool controllersConnected = false;
    bool initResult = false;
    QList<QMetaObject::Connection> controllerConnections;
};
