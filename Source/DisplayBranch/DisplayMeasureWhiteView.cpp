/*
 * Shows the white page as a full-screen, frameless, always-on-top window on the measured monitor,
 * filled with whatever color the model asks for. The window is made visible and confirmed on
 * screen before the model starts, so the first reading is of the new patch. The model's hide
 * signal hides it. A failed measurement hides it and then shows a modal error on the launcher's
 * screen.
 */
#include "DisplayMeasureWhiteView.h"

#include "DisplayMeasureWhiteModel.h"
#include "MeasuringPageSupport.h"
#include "ScreenPatchesPainter.h"

#include <QMessageBox>

DisplayMeasureWhiteView::DisplayMeasureWhiteView(BaseWizardPageModel *parentModel,
    DisplayMeasureWhiteModel *model, ScreenPatchesPainter *painter,
    const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayMeasureWhiteView"));
    patchPainter = painter;
    if (!model)
        return;
    connect(model, &DisplayMeasureWhiteModel::sgDisplayColor, this,
        &DisplayMeasureWhiteView::onDisplayColor);
    connect(
        model, &DisplayMeasureWhiteModel::sgHidePage, this, &DisplayMeasureWhiteView::onHidePage);
    connect(model, &DisplayMeasureWhiteModel::sgMeasurementFailed, this,
        &DisplayMeasureWhiteView::onMeasurementFailed);
    connect(model, &DisplayMeasureWhiteModel::sgFaultMessage, this,
        &DisplayMeasureWhiteView::showFaultMessage);
}

void DisplayMeasureWhiteView::showPage(PageAction pageAction)
{
    setWindowState(Qt::WindowFullScreen);
    setWindowModality(Qt::ApplicationModal);
    // Setting flags hides a widget, so setVisible comes after the state, modality and flags are
    // all set.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    // -1 when there is no model.
    monitorIndex = model ? model->getMonitorIndex() : -1;
    setWindowPosition(monitorIndex, false);
    setVisible(true);
    // The model's timer starts only once the window is actually drawn.
    ScreenPatchesPainter::waitUntilOnScreen(this);
    if (!model)
        return;
    model->onPageShown(pageAction);
    model->startMeasure();
}

void DisplayMeasureWhiteView::onDisplayColor(QColor color)
{
    showMeasurementColor(color);
}

void DisplayMeasureWhiteView::onHidePage()
{
    setVisible(false);
}

void DisplayMeasureWhiteView::onWindowClosed()
{
    if (model)
        model->cancelMeasure();
}

void DisplayMeasureWhiteView::onMeasurementFailed()
{
    // Hidden first so the full-screen topmost window cannot cover the error box.
    setVisible(false);
    QMessageBox box(QMessageBox::Critical, tr("Application Error"),
        tr("Tintoro could not measure the white of your display. Check that the device is on the "
           "screen correctly and try again."),
        QMessageBox::Ok, _areas.launcherView);
    box.setObjectName(QStringLiteral("whiteErrorBox"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // Blocks until Ok is pressed, on the launcher view's screen.
    MeasuringPageSupport::execOnScreenOf(box, _areas.launcherView);
}
