/*
 * Shows the clip test window over the measured monitor and relays the model's patch colors to the
 * screen. It turns Back, window closing and test completion into model calls. Showing the page
 * starts the model's run.
 */
#include "DisplayContrastClipTestView.h"

#include "DisplayContrastClipTestModel.h"
#include "MonitorCalibrationIndicatorWindow.h"
#include "ScreenPatchesPainter.h"

#include <QLabel>

DisplayContrastClipTestView::DisplayContrastClipTestView(BaseWizardPageModel *parentModel,
    DisplayContrastClipTestModel *model, ScreenPatchesPainter *painter,
    const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayContrastClipTestView"));
    patchPainter = painter;
    // The window is parented to the view, so it is deleted along with it.
    monitorWindow = new MonitorCalibrationIndicatorWindow(nullptr, this);
    monitorWindow->setTitle(tr("Profile My Display"));
    monitorWindow->setTask(setCurrentTask(tr("Contrast Test")));
    instructionLabel = new QLabel(tr("Measurement in progress. Please wait..."), monitorWindow);
    instructionLabel->setObjectName(QStringLiteral("instructionLabel"));
    instructionLabel->setWordWrap(true);
    QPalette palette = instructionLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    instructionLabel->setPalette(palette);
    monitorWindow->addWidget(instructionLabel);
    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgPreviousPageClicked, this,
        &DisplayContrastClipTestView::onPreviousPageClicked);
    // Without a model, only the window's Back signal is connected, and the page never measures.
    if (!model)
        return;
    connect(model, &DisplayContrastClipTestModel::sgHidePage, this,
        &DisplayContrastClipTestView::onHidePage);
    connect(model, &DisplayContrastClipTestModel::sgFaultMessage, this,
        &DisplayContrastClipTestView::showFaultMessage);
    connect(model, &DisplayContrastClipTestModel::sgDisplayColor, this,
        &DisplayContrastClipTestView::onDisplayColor);
    connect(model, &DisplayContrastClipTestModel::sgClipTestComplete, this,
        &DisplayContrastClipTestView::onClipTestComplete);
}

void DisplayContrastClipTestView::showPage(PageAction pageAction)
{
    // Without a model, this falls back to monitor index -1 and an LCD image.
    showOverMeasuredMonitor(model ? model->getMonitorIndex() : -1,
        getMonitorImage(model ? model->getMonitorType() : LCD, true));
    if (!model)
        return;
    // onPageShown must come first: it makes the driver connections and resets the index that
    // startMeasure needs.
    model->onPageShown(pageAction);
    model->startMeasure();
}

void DisplayContrastClipTestView::onDisplayColor(QColor color)
{
    showMeasurementColor(color);
}

void DisplayContrastClipTestView::onPreviousPageClicked()
{
    // Back takes effect once the reading under way has finished.
    if (model)
        model->stopMeasurePatches(false);
}

void DisplayContrastClipTestView::onNextPageClicked()
{
    if (model)
        model->stopMeasurePatches(true);
}

void DisplayContrastClipTestView::onClipTestComplete()
{
    // The finished test moves straight on to the next page.
    if (model)
        model->onNextPageClicked();
}

void DisplayContrastClipTestView::onHidePage()
{
    hideFromMeasuredMonitor();
}

void DisplayContrastClipTestView::onWindowClosed()
{
    // Unlike Back, closing abandons the reading and leaves at once.
    if (model)
        model->cancelMeasure();
}
