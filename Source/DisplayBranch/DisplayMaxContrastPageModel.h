#pragma once

#include "IWizardPageModel.h"

#include <CommonTypes.h>

#include <QObject>

class DisplayBranchData;
class IBroltSettings;

// The maximum-contrast page: asks for the contrast at its maximum, or whether the display has
// no contrast control at all.
class DisplayMaxContrastPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    DisplayMaxContrastPageModel(
        DisplayBranchData &branchData, IBroltSettings *settings, QObject *parent = nullptr);

    bool shouldShowPage(PageAction pageAction) override;
    void setContrastAvailable(bool available);
    int getMonitorIndex() const;
    MonitorType getMonitorType() const;

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown();
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

private:
    DisplayBranchData &branchData;
    IBroltSettings *settings;
};
