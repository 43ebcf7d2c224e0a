/*
 * Builds the ambient page view: it starts hidden with its form set up, three pictures loaded and
 * Next disabled. The model's three state signals switch the labels, Next's enabled state and the
 * picture painted at the bottom left. Back and Next hide the page and pass on to the model, which
 * removes its listeners.
 */
#include "DisplayMonitorAmbientPageView.h"

#include "BaseWizardPageModel.h"
#include "DisplayMonitorAmbientPageModel.h"
#include "LookResources.h"

#include <QPainter>

DisplayMonitorAmbientPageView::DisplayMonitorAmbientPageView(BaseWizardPageModel *baseModel,
    DisplayMonitorAmbientPageModel *model, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , _baseModel(baseModel)
    , _model(model)
{
    // Stays hidden until showPage.
    setVisible(false);
    initPage();
    registerListeners();
}

void DisplayMonitorAmbientPageView::initPage()
{
    _form.setupUi(this);
    LookResources::loadImagePixmapFromFile(
        _diffuserPicture, QStringLiteral("AmbientMonitoringDiffuser"));
    LookResources::loadImagePixmapFromFile(_readyPicture, QStringLiteral("AmbientMonitoringDone"));
    LookResources::loadImagePixmapFromFile(_noDevicePicture, QStringLiteral("No_Device"));
    // Shown until the model reports a state.
    _currentPicture = _readyPicture;
    QPixmap warning;
    LookResources::loadImagePixmapFromFile(warning, QStringLiteral("warning"));
    _form.lblWarningIcon->setPixmap(warning);
    // The page title comes from the form's label text.
    setPageTitleText(_form.lblPageTitle->text());
    // Stays off until the model reports the instrument ready.
    setNextButtonEnabled(false);
    setBranchTitleText(tr("Profile My Display"));
    // The branch device name is set only when a base model exists.
    if (_baseModel)
        setBranchDeviceName(_baseModel->getDeviceName());
    setHelpPageName(QStringLiteral("Ambient_Light_Monitoring.htm"));
}

void DisplayMonitorAmbientPageView::registerListeners()
{
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayMonitorAmbientPageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayMonitorAmbientPageView::onNextPageClicked);
    connect(_model, &DisplayMonitorAmbientPageModel::sgReady, this,
        &DisplayMonitorAmbientPageView::onReady);
    connect(_model, &DisplayMonitorAmbientPageModel::sgErrorDeviceMode, this,
        &DisplayMonitorAmbientPageView::onErrorDeviceMode);
    connect(_model, &DisplayMonitorAmbientPageModel::sgErrorDeviceNotConnected, this,
        &DisplayMonitorAmbientPageView::onErrorDeviceNotConnected);
}

void DisplayMonitorAmbientPageView::showPage(PageAction pageAction)
{
    // Made visible before the model's first state check, so the first signal lands on a shown
    // page.
    setVisible(true);
    _model->onPageShown(pageAction);
}

void DisplayMonitorAmbientPageView::pageShowSetup() { }

void DisplayMonitorAmbientPageView::pageHideTeardown() { }

void DisplayMonitorAmbientPageView::onPreviousPageClicked()
{
    setVisible(false);
    _model->onPreviousPageClicked();
}

void DisplayMonitorAmbientPageView::onNextPageClicked()
{
    setVisible(false);
    _model->onNextPageClicked();
}

void DisplayMonitorAmbientPageView::onReady()
{
    // Each state handler sets all four labels, so nothing from an earlier state stays on screen.
    _form.lblReady->show();
    _form.lblStatus->hide();
    _form.lblWarningIcon->hide();
    _form.lblDiffuserErrorMode->hide();
    setNextButtonEnabled(true);
    _currentPicture = _readyPicture;
    // Repaints so the new picture is drawn.
    update();
}

void DisplayMonitorAmbientPageView::onErrorDeviceMode()
{
    _form.lblReady->hide();
    _form.lblStatus->hide();
    _form.lblWarningIcon->hide();
    _form.lblDiffuserErrorMode->setText(
        tr("Ambient diffuser is not covering the lens. Please rotate."));
    _form.lblDiffuserErrorMode->show();
    setNextButtonEnabled(false);
    _currentPicture = _diffuserPicture;
    update();
}

void DisplayMonitorAmbientPageView::onErrorDeviceNotConnected()
{
    _form.lblReady->hide();
    _form.lblStatus->setText(tr("Tintoro Display not connected. Please connect now."));
    _form.lblStatus->show();
    _form.lblWarningIcon->show();
    _form.lblDiffuserErrorMode->hide();
    setNextButtonEnabled(false);
    _currentPicture = _noDevicePicture;
    update();
}

void DisplayMonitorAmbientPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Aligns the picture's bottom with the widget's; a 500-high page and 120-high picture give y =
    // 380. The base class paints after it, on top.
    painter.drawPixmap(0, height() - _currentPicture.height(), _currentPicture);
    painter.end();
    WizardViewWidget::paintEvent(event);
}
