/*
 * Builds the contrast page's view: a panel window over the measured monitor holding an instruction
 * label and a one-dimensional quality indicator. The panel's Back and Next buttons, and the
 * model's signals, are wired to it. Showing the page places the panel over the monitor and then
 * hands control to the model. The model sends colors and indicator values back through the
 * connected slots. Back, Next and closing the window only ask the model to stop; the page comes
 * down when the model emits sgHidePage.
 */
#include "DisplayMeasurePreCalContrastView.h"

#include "DisplayMeasurePreCalContrastModel.h"
#include "MonitorCalibrationIndicatorWindow.h"
#include "QualityIndicatorV.h"
#include "ScreenPatchesPainter.h"

#include <QLabel>

DisplayMeasurePreCalContrastView::DisplayMeasurePreCalContrastView(BaseWizardPageModel *parentModel,
    DisplayMeasurePreCalContrastModel *model, ScreenPatchesPainter *painter,
    const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayMeasurePreCalContrastView"));
    patchPainter = painter;
    monitorWindow = new MonitorCalibrationIndicatorWindow(nullptr, this);
    monitorWindow->setTitle(tr("Profile My Display"));
    monitorWindow->qualityIndicator()->setIndicatorImages(
        QStringLiteral("Contrast1.png"), QStringLiteral("Contrast2.png"));
    monitorWindow->setTask(setCurrentTask(tr("Contrast Adjustment")));
    instructionLabel = new QLabel(tr("Measurement in progress. Please wait..."), monitorWindow);
    instructionLabel->setObjectName(QStringLiteral("instructionLabel"));
    instructionLabel->setWordWrap(true);
    QPalette palette = instructionLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    instructionLabel->setPalette(palette);
    monitorWindow->addWidget(instructionLabel);
    monitorWindow->showQuality1D(true);

    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgPreviousPageClicked, this,
        &DisplayMeasurePreCalContrastView::onPreviousPageClicked);
    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgNextPageClicked, this,
        &DisplayMeasurePreCalContrastView::onNextPageClicked);
    // Without a model the panel is built and its buttons connected, but no model signal is wired,
    // so nothing ever drives it.
    if (!model)
        return;
    connect(model, &DisplayMeasurePreCalContrastModel::sgHidePage, this,
        &DisplayMeasurePreCalContrastView::onHidePage);
    connect(model, &DisplayMeasurePreCalContrastModel::sgFaultMessage, this,
        &DisplayMeasurePreCalContrastView::showFaultMessage);
    connect(model, &DisplayMeasurePreCalContrastModel::sgDisplayColor, this,
        &DisplayMeasurePreCalContrastView::onDisplayColor);
    connect(model, &DisplayMeasurePreCalContrastModel::sgUpdateContrastIndicator, this,
        &DisplayMeasurePreCalContrastView::onUpdateContrastIndicator);
}

void DisplayMeasurePreCalContrastView::showPage(PageAction pageAction)
{
    // Reset on every showing, because the first indicator update replaces this text with the
    // adjustment instructions.
    instructionLabel->setText(tr("Measurement in progress. Please wait...."));
    // With no model the panel falls back to monitor index -1 and the LCD picture.
    showOverMeasuredMonitor(model ? model->getMonitorIndex() : -1,
        getMonitorImage(model ? model->getMonitorType() : LCD, false));
    if (!model)
        return;
    // The model is told the page is up before its measuring loop is started.
    model->onPageShown(pageAction);
    model->startMeasure();
}

void DisplayMeasurePreCalContrastView::onDisplayColor(QColor color)
{
    showMeasurementColor(color);
}

void DisplayMeasurePreCalContrastView::onUpdateContrastIndicator(double indicator)
{
    // Arrives after each white and grey pair, so the instructions and an enabled Next appear only
    // once the first indicator is in.
    instructionLabel->setText(
        tr("Adjust your display's contrast control in the direction indicated by the orange "
           "arrow until a green check mark appears.  If your display does not have a contrast "
           "control or if you cannot obtain the green check mark, press \"Next\" to continue."));
    // The panel's indicator takes the value as given and shows it with the two contrast images set
    // in the constructor.
    monitorWindow->setQuality1D(indicator);
    monitorWindow->setNextEnable(true);
}

void DisplayMeasurePreCalContrastView::onPreviousPageClicked()
{
    // false tells the model to stop and go back; the page is hidden only when the model emits
    // sgHidePage.
    if (model)
        model->stopMeasurePatches(false);
}

void DisplayMeasurePreCalContrastView::onNextPageClicked()
{
    // true tells the model to stop and go on to the next page.
    if (model)
        model->stopMeasurePatches(true);
}

void DisplayMeasurePreCalContrastView::onHidePage()
{
    hideFromMeasuredMonitor();
}

void DisplayMeasurePreCalContrastView::onWindowClosed()
{
    // Unlike Back, this leaves at once without waiting for the reading in progress.
    if (model)
        model->cancelMeasure();
}
