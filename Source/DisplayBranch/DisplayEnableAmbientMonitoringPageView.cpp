/*
 * Shows the ambient-monitoring choices and keeps them in step with the model in both directions.
 * onSettingsChanged runs each time the model emits sgSettingsChanged, which includes every showing
 * of the page, and pulls the stored period and mode into the widgets. commitToModel pushes the
 * widgets' state back. It runs on every release of the check box or of a radio button, and again
 * before leaving with Next or Previous. The period combo box holds each offered period's text,
 * with the enum value as item data, and is filled once during construction.
 */
#include "DisplayEnableAmbientMonitoringPageView.h"

#include "AmbientLightReminderPeriodState.h"
#include "DisplayBranchData.h"
#include "DisplayEnableAmbientMonitoringPageModel.h"
#include "Utilities.h"

DisplayEnableAmbientMonitoringPageView::DisplayEnableAmbientMonitoringPageView(
    BaseWizardPageModel *, DisplayEnableAmbientMonitoringPageModel *model,
    const BaseWizardPageComponentAreas &areas, DisplayBranchData &branchData)
    : WizardViewWidget(areas)
    , _branchData(branchData)
    , _model(model)
{
    // The page stays hidden until showPage makes it visible.
    setVisible(false);
    initPage();
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayEnableAmbientMonitoringPageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayEnableAmbientMonitoringPageView::onNextPageClicked);
    connect(this, &WizardViewWidget::sgBVCloseMainWindow, this,
        &DisplayEnableAmbientMonitoringPageView::onCloseMainWindow);
    connect(_model, &DisplayEnableAmbientMonitoringPageModel::sgSettingsChanged, this,
        &DisplayEnableAmbientMonitoringPageView::onSettingsChanged);
}

void DisplayEnableAmbientMonitoringPageView::initPage()
{
    _form.setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(_form.chkAmbientMonitoring, &QCheckBox::released, this,
        &DisplayEnableAmbientMonitoringPageView::on_chkAmbientMonitoring_released);
    connect(_form.rbAmbientAuto, &QRadioButton::released, this,
        &DisplayEnableAmbientMonitoringPageView::on_rbAmbientAuto_released);
    connect(_form.rbAmbientNotify, &QRadioButton::released, this,
        &DisplayEnableAmbientMonitoringPageView::on_rbAmbientNotify_released);
    _form.videoLink->setVideoName(QStringLiteral("1C"));
    // Projectors start unchecked. Either way these are only defaults, because onSettingsChanged
    // replaces them from the record when the page is shown.
    if (_branchData.monitorType != PROJECTOR) {
        _form.chkAmbientMonitoring->setChecked(true);
        _form.rbAmbientAuto->setChecked(true);
    }
    setPageTitleText(_form.lblPageTitle->text());
    setBranchTitleTextForApplicationType(_utilities->getAppFlavor(), LCD);
    populateAmbientLight();
}

void DisplayEnableAmbientMonitoringPageView::populateAmbientLight()
{
    QComboBox *periods = _form.cboTargetDisplay_2;
    periods->clear();
    // QMap iterates in key order, so the periods are listed in enum order. The key is kept as item
    // data, so commitToModel can read the period back without matching text.
    const QMap<AmbientLightReminderPeriod, QString> offered
        = AmbientLightReminderPeriodState::getAmbientLightPeriod();
    for (auto it = offered.constBegin(); it != offered.constEnd(); ++it)
        periods->addItem(it.value(), int(it.key()));
}

void DisplayEnableAmbientMonitoringPageView::setHelpFileName()
{
    setHelpPageName(QStringLiteral("Ambient_Monitoring.htm"));
}

void DisplayEnableAmbientMonitoringPageView::showPage(PageAction pageAction)
{
    setHelpFileName();
    setVisible(true);
    // The model answers by emitting sgSettingsChanged, so reloading the widgets from the record is
    // the last step of showing the page.
    _model->onPageShown(pageAction);
}

void DisplayEnableAmbientMonitoringPageView::pageShowSetup()
{
    setNextButtonEnabled(true);
}

void DisplayEnableAmbientMonitoringPageView::pageHideTeardown() { }

void DisplayEnableAmbientMonitoringPageView::hidePage()
{
    setVisible(false);
}

void DisplayEnableAmbientMonitoringPageView::setDeviceName(const QString &deviceName)
{
    setBranchDeviceName(deviceName);
}

void DisplayEnableAmbientMonitoringPageView::setStepNumberText(const QString &stepNumberText)
{
    setPageStepNumberText(stepNumberText);
}

void DisplayEnableAmbientMonitoringPageView::onSetWizardButtonState(
    bool previousEnabled, bool nextEnabled)
{
    setNextButtonEnabled(nextEnabled);
    setPrevButtonEnabled(previousEnabled);
}

// Only the check box and the auto button are set here. The notify button is left alone and the
// choices are not enabled or disabled. For example, Notify turns the check box on and the auto
// button off.
void DisplayEnableAmbientMonitoringPageView::onSetAmbient(AmbientMonitoringMode mode)
{
    _form.chkAmbientMonitoring->setChecked(
        mode == AmbientMonitoringAutoCorrect || mode == AmbientMonitoringNotify);
    _form.rbAmbientAuto->setChecked(mode == AmbientMonitoringAutoCorrect);
}

void DisplayEnableAmbientMonitoringPageView::enableChoices(bool enabled)
{
    _form.cboTargetDisplay_2->setEnabled(enabled);
    _form.rbAmbientAuto->setEnabled(enabled);
    _form.rbAmbientNotify->setEnabled(enabled);
}

void DisplayEnableAmbientMonitoringPageView::onSettingsChanged()
{
    // The period is matched by its display text, not by item data. A stored period whose text is
    // the third entry selects index 2, and index -1 clears the selection.
    const AmbientLightReminderPeriod period = _model->reminder();
    const QString text = AmbientLightReminderPeriodState::getAmbientLightPeriod().value(period);
    // An empty text matches no entry: a period the list does not offer shows none.
    int current = -1;
    for (int i = 0; i < _form.cboTargetDisplay_2->count() && !text.isEmpty(); ++i) {
        if (_form.cboTargetDisplay_2->itemText(i) == text) {
            current = i;
            break;
        }
    }
    _form.cboTargetDisplay_2->setCurrentIndex(current);

    const AmbientMonitoringMode mode = _model->ambientMonitoringMode();
    const bool on = mode == AmbientMonitoringAutoCorrect || mode == AmbientMonitoringNotify;
    enableChoices(on);
    _form.chkAmbientMonitoring->setChecked(on);
    // Auto is checked for every mode except Notify, including Off. For example, Off gives an
    // unchecked box, greyed choices and auto selected, so turning monitoring back on commits
    // AutoCorrect.
    _form.rbAmbientAuto->setChecked(mode != AmbientMonitoringNotify);
    _form.rbAmbientNotify->setChecked(mode == AmbientMonitoringNotify);
}

// With no selection the period is written as 0. The reminder is written first, then the mode. Only
// AutoCorrect, Notify or Off is ever written, and the mode write also triggers page renumbering.
void DisplayEnableAmbientMonitoringPageView::commitToModel()
{
    const int index = _form.cboTargetDisplay_2->currentIndex();
    const int period = index < 0 ? 0 : _form.cboTargetDisplay_2->itemData(index).toInt();
    _model->onSetReminder(AmbientLightReminderPeriod(period));
    if (_form.chkAmbientMonitoring->isChecked())
        _model->onSetAmbientMonitoringMode(_form.rbAmbientAuto->isChecked()
                ? AmbientMonitoringAutoCorrect
                : AmbientMonitoringNotify);
    else
        _model->onSetAmbientMonitoringMode(AmbientMonitoringOff);
}

void DisplayEnableAmbientMonitoringPageView::on_chkAmbientMonitoring_released()
{
    // The choices are greyed or enabled along with the box before the new state is written.
    enableChoices(_form.chkAmbientMonitoring->isChecked());
    commitToModel();
}

void DisplayEnableAmbientMonitoringPageView::on_rbAmbientAuto_released()
{
    commitToModel();
}

void DisplayEnableAmbientMonitoringPageView::on_rbAmbientNotify_released()
{
    commitToModel();
}

void DisplayEnableAmbientMonitoringPageView::onCloseMainWindow()
{
    // The choice already stands in the record.
}

void DisplayEnableAmbientMonitoringPageView::onNextPageClicked()
{
    setVisible(false);
    // The widgets are written before the model is told to navigate, so the record and the page
    // numbering already reflect the choice when the wizard moves on.
    commitToModel();
    _model->onNextPageClicked();
}

void DisplayEnableAmbientMonitoringPageView::onPreviousPageClicked()
{
    setVisible(false);
    commitToModel();
    _model->onPreviousPageClicked();
}
