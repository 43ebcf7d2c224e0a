#pragma once

#include "CommonTypes.h"
#include "IWizardPageModel.h"

#include <QMetaObject>
#include <QObject>

class DisplayBranchData;
class IBroltDriver;
class IBroltSettings;
class IDeviceDialModel;
class IDeviceProfileRecordManager;
class IMeasurementLogger;
class QWidget;

// The last page of the display branch: watches the instrument until it lies connected on the
// work surface with its diffuser over the lens, then lets the user finish, making sure the tray
// program that does the monitoring runs.
class DisplayMonitorAmbientPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // None is owned. The driver's object emits sgDeviceState() whenever the instrument changes.
    DisplayMonitorAmbientPageModel(DisplayBranchData &branchData, IBroltDriver &driver,
        IDeviceProfileRecordManager &recordManager, IBroltSettings *settings,
        IDeviceDialModel &dialModel, IMeasurementLogger *logger);

    bool shouldShowPage(PageAction pageAction) override;

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgReady();
    void sgErrorDeviceNotConnected();
    void sgErrorDeviceMode();

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown() { onPageShown(PageActionNext); }
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onDeviceState();
    void onFocusChanged(QWidget *oldWidget, QWidget *newWidget);

private:
    void registerPageShownListeners();
    void unregisterPageShownListeners();
    MeasurementDevice device() const;

    DisplayBranchData &_branchData;
    IBroltDriver &_driver;
    IDeviceProfileRecordManager &_recordManager;
    IBroltSettings *_settings;
    IDeviceDialModel &_dialModel;
    IMeasurementLogger *_logger;
    QMetaObject::Connection _focusConnection;
    QMetaObject::Connection _deviceConnection;
};
