#pragma once

#include "CommonTypes.h"
#include "IWizardPageModel.h"
#include "WizardTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DisplayBranchData;
class DisplayOriginals;
class IBroltSettings;
class IDeviceProfileRecordManager;
class IMarskDriver;
class IMeasurementLogger;
class ITessom2Driver;
class IUtilities;
class IVnxLaptopIFSDKWrapper;
class IWindowPositionModel;
class MonitorInfo;
class ProfileMonitorSDKWrapper;
class QRect;

// The display choice page: reads the display list once, gives every display a distinct name,
// chooses the display to profile and offers to match another display's profile.
//
// Displays are told apart by their ID (their place in the display list): two displays may
// share a name, or both have none.
class DisplayMultipleMonitorAndOrDevicesPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    static const QString WHITE_POINT_D65;

    // Nothing handed in is owned. The display records read here are, and go with the model.
    DisplayMultipleMonitorAndOrDevicesPageModel(DisplayBranchData &branchData,
        IWindowPositionModel &windowPositionModel, IDeviceProfileRecordManager &recordManager,
        ProfileMonitorSDKWrapper *monitorWrapper, IMeasurementLogger *logger,
        IBroltSettings *settings, IUtilities *utilities, IMarskDriver *marskDriver = nullptr,
        IVnxLaptopIFSDKWrapper *laptopWrapper = nullptr, ITessom2Driver *tessom2Driver = nullptr);
    ~DisplayMultipleMonitorAndOrDevicesPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    virtual int getMonitorIndex();
    virtual void setMeasurementDevice(MeasurementDevice device, bool recalculate);
    virtual bool isMarskDisplay(QString name);
    virtual void setWindowGeometry(const QRect &geometry);
    bool isProjectorWorkflow() const;
    // Whether the chosen display is on a screen this program can paint on: patches for a
    // display on none would be painted on another display and measured there.
    bool isChosenDisplayOnScreen() const;
    QString chosenDisplayName() const;
    // Who puts the displays back: a display the run measured is left as soon as the user is
    // back on this page.
    void setDisplayOriginals(DisplayOriginals *originals) { _originals = originals; }

    const QList<MonitorInfo *> &monitors() const { return _monitorsInfo; }
    // The ID of the display last chosen; -1 before the first choice.
    int selectedDisplayId() const { return _selectedDisplayId; }

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgNextPageClicked();
    void sgShowWizardPage();
    void sgSelectMarsk(QString marskMonitorName);
    void sgSetDeviceTypePixmap(MonitorType monitorType);
    void sgShowMarskPage();
    void sgMonitorInfo(QList<MonitorInfo *> monitorsInfo);
    void sgMatchableDisplays(QStringList displayNames);
    void sgMatchInfoWhitePoint(QString whitePoint);
    void sgMatchInfoTargetLuminance(double luminance);
    void sgMatchInfoMeasuredAmbient(double lux);
    void sgMatchInfoCorvelle(bool on);
    void sgMatchInfoAmbientMonitoring(bool on);
    void sgMarskProgress(int value);

public slots:
    void onPageShown(PageAction pageAction = PageActionNext) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    // The display with that ID becomes the one to profile.
    virtual void onDisplaySelected(int displayId);
    // A monitorDisplayName to match, or empty to switch matching off.
    virtual void onMatchDisplay(QString monitorDisplayName);

private:
    void findMonitors();
    void checkMonitorNames();
    void dumpMonitorInfos();
    MonitorInfo *findDisplay(int displayId) const;
    void initDisplayBranchData(const MonitorInfo &monitor);
    void checkForMatchableDisplays();
    QString matchedWhitePointText() const;
    void emitEmptyMatchInfo();

    DisplayBranchData &_branchData;
    IWindowPositionModel &_windowPositionModel;
    IMeasurementLogger *_logger;
    IBroltSettings *_settings;
    IUtilities *_utilities;
    IDeviceProfileRecordManager &_recordManager;
    ProfileMonitorSDKWrapper *_monitorWrapper;
    IMarskDriver *_marskDriver;
    ITessom2Driver *_tessom2Driver;
    IVnxLaptopIFSDKWrapper *_laptopWrapper;
    int _selectedDisplayId = -1;
    QList<MonitorInfo *> _monitorsInfo;
    bool _firstShowing = true;
    DisplayOriginals *_originals = nullptr;
    QString _marskDisplayName;
};
