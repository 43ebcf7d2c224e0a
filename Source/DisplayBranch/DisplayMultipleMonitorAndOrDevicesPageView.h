/*
 * Declares the wizard page widget that lists each connected display for the user to pick one to
 * profile, and lets the user choose another display whose profile settings the new profile should
 * match. It is built from the base page model, its own page model, a Qt wrapper and the page's
 * component areas. Monitor lists, matchable display names and match details arrive through its
 * public slots. It reports the Next click and the chosen match through its signals. The wizard's
 * show and hide hooks set the page up and tear it down.
 */
#pragma once

#include "CommonTypes.h"
#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

#include <QList>
#include <QPixmap>
#include <QScopedPointer>
#include <QStringList>

class BaseWizardPageModel;
class DisplayMultipleMonitorAndOrDevicesPageModel;
class MonitorInfo;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QProgressDialog;
class QtWrapper;
class Ui_DisplayMultipleMonitorAndOrDevicesPage;

// The display choice page: one entry per connected display, the display being profiled
// checked, and the group that matches the new profile to another display's.
class DisplayMultipleMonitorAndOrDevicesPageView : public WizardViewWidget,
                                                   public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMultipleMonitorAndOrDevicesPageView(BaseWizardPageModel *baseModel,
        DisplayMultipleMonitorAndOrDevicesPageModel *model, QtWrapper *qtWrapper,
        const BaseWizardPageComponentAreas &areas);
    // Declared out of line because the QScopedPointer members hold forward-declared types, which
    // must be complete wherever they are deleted.
    ~DisplayMultipleMonitorAndOrDevicesPageView() override;

    void pageShowSetup() override;
    void pageHideTeardown() override;
    void showPage(PageAction pageAction) override;

signals:
    void sgNextPageClicked();
    void sgDisplayMatchSelection(QString displayName);

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onMonitorNames(QList<MonitorInfo *> monitorsInfo);
    void onDeviceClicked(QAbstractButton *monitor);
    void onMatchableDispays(QStringList displayNames);
    void onMatchInfoWhitePoint(QString whitePoint);
    void onMatchInfoTargetLuminance(double luminance);
    void onMatchInfoMeasuredAmbient(double lux);
    void onMatchInfoCorvelle(bool on);
    void onMatchInfoAmbientMonitoring(bool on);
    void onSetMonitorTypeSelection(MonitorType monitorTypeSelected);
    // Overloaded by argument type, so a signal connection made through a member pointer has to
    // pick one, for example with qOverload.
    void onDisplayMatchSelection(bool displayMatch);
    void onDisplayMatchSelection(const QString &display);

private:
    void initPage();
    void registerListeners();
    void setHelpInfoFileName();
    // The name the chosen display is shown and matched by.
    QString selectedMonitorDisplayName() const;

    // Owns the generated form, which is deleted with the view.
    QScopedPointer<Ui_DisplayMultipleMonitorAndOrDevicesPage> _ui;
    BaseWizardPageModel *_baseModel;
    QtWrapper *_qtWrapper;
    DisplayMultipleMonitorAndOrDevicesPageModel *_model;
    int _selectedDisplayId = -1;
    QGridLayout *_entryGrid = nullptr;
    // Owns the button group for the display entries; it is deleted when the view is destroyed.
    QScopedPointer<QButtonGroup> _entryGroup;
    QPixmap _laptopLarge;
    QPixmap _lcdMonitorLarge;
    QProgressDialog *_marskProgress = nullptr;
};
