#pragma once

#include "BaseWizardPageComponentAreas.h"
#include "CommonTypes.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class Utilities;
#include "WizardStepPaneFooter.h"
#include "WizardStepPaneHeader.h"

// Common base of every page view: keeps the page's button wishes and the controller's marks,
// the header's branch title and device picture.
class BaseViewWidget : public QWidget
{
    Q_OBJECT
public:
    // Written by the menu page when the user picks display or projector.
    static SolutionEnum theSolutionType;
    static MonitorType theMonitorType;

    explicit BaseViewWidget(const BaseWizardPageComponentAreas &areas);
    ~BaseViewWidget() override;

    virtual void setFirstPage(bool firstPage);
    virtual void setFirstBranchPage(bool firstBranchPage);
    virtual void setLastPage(bool lastPage);
    virtual void pageShowSetup();
    virtual void pageHideTeardown();
    virtual void setPageStepNumberText(const QString &text);
    virtual void setBranchTitleText(const QString &text);
    virtual void setBranchTitleTextForApplicationType(SolutionEnum solution, MonitorType monitor);
    virtual void setBranchDeviceName(const QString &name);
    virtual void setDevicePixmap(QString name);
    virtual void setNextButtonEnabled(bool enabled);
    virtual void setPrevButtonEnabled(bool enabled);
    virtual void setPageNextButtonText(const QString &text);

    bool isFirstBranchPage() const { return _firstBranchPage; }
    bool isFirstPage() const { return !_notFirstPage; }
    WizardStepPaneHeader *header() const { return _header; }
    WizardStepPaneFooter *footer() const { return _footer; }
    const BaseWizardPageComponentAreas &areas() const { return _areas; }

signals:
    void sgBVNextPageClicked();
    void sgBVPreviousPageClicked();
    // The main window is closing; every page view says so, whether its page shows or not.
    void sgBVCloseMainWindow();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void setStepPane(WizardStepPaneHeader *header, WizardStepPaneFooter *footer);
    void dropStepPane();

    bool _prevButtonWanted = true;
    bool _notFirstPage = true;
    // Both live in main-window areas that may go before the view.
    QPointer<WizardStepPaneHeader> _header;
    QPointer<WizardStepPaneFooter> _footer;
    BaseWizardPageComponentAreas _areas;
    Utilities *_utilities;
    QPixmap _devicePixmap;
    bool _firstBranchPage = false;

private:
    void updatePreviousButton();
    void showDevicePixmap();
};
