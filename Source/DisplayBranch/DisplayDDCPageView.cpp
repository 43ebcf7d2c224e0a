/*
 * Covers the monitor being adjusted with a frameless, always-on-top, full-screen window that
 * paints the colour the model asks for, with one status line near the bottom. The model drives it
 * through signals: each patch request repaints at once, a finished run leaves forward, and a DDC
 * or measurement error leaves backward. Both ways out hide the window first and then call the
 * model. showPage shows and positions the window before handing the page action to the model.
 * hideEvent undoes the cursor and window state that showing set, whichever path hid the page.
 */
#include "DisplayDDCPageView.h"

#include "DisplayDDCPageModel.h"
#include "ScreenPatchesPainter.h"

#include <Utilities.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Sets WindowText in the active, inactive and disabled groups, so the label keeps this colour
// whether or not the covering window has focus.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

DisplayDDCPageView::DisplayDDCPageView(BaseWizardPageModel *parentModel, DisplayDDCPageModel *model,
    ScreenPatchesPainter *painter, const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayDDCPageView"));
    patchPainter = painter;
    // Hidden until showPage. The model's signals are what show and hide it later.
    hide();

    // Empty widgets on either side of the label, plus 20-pixel margins, keep the word-wrapped text
    // centred and away from the screen edges.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(20);
    row->addWidget(new QWidget(this));
    textLabel = new QLabel(tr("Checking for Automatic Display Control..."), this);
    textLabel->setObjectName(QStringLiteral("ddcTextLabel"));
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignCenter);
    setTextColour(textLabel, Qt::black);
    row->addWidget(textLabel);
    row->addWidget(new QWidget(this));
    row->addSpacing(20);
    // The stretch above and the 50 pixels below hold the text row near the bottom of the screen.
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->addSpacing(50);

    // Connected before the model check, so closing the main window still hides the page when there
    // is no model.
    connect(
        this, &BaseViewWidget::sgBVCloseMainWindow, this, &DisplayDDCPageView::onCloseMainWindow);

    if (!model)
        return;
    connect(model, &DisplayDDCPageModel::sgDisplayPatchForDDC, this,
        &DisplayDDCPageView::onDisplayPatchForDDC);
    connect(model, &DisplayDDCPageModel::sgFinishMeasurments, this,
        &DisplayDDCPageView::onMeasurementDone);
    // A DDC error leaves the page backward, the same way a measurement error does.
    connect(
        model, &DisplayDDCPageModel::sgDDCError, this, &DisplayDDCPageView::onPreviousPageClicked);
    connect(
        model, &DisplayDDCPageModel::sgShowWizardPage, this, &DisplayDDCPageView::onShowWizardPage);
    connect(model, &DisplayDDCPageModel::sgMeasurementError, this,
        &DisplayDDCPageView::onMeasurementError);
    connect(
        model, &DisplayDDCPageModel::sgIsAppleDisplay, this, &DisplayDDCPageView::onIsAppleDisplay);
    connect(
        model, &DisplayDDCPageModel::sgFaultMessage, this, &DisplayDDCPageView::showFaultMessage);
}

void DisplayDDCPageView::setVisible(bool visible)
{
    // The page covers its monitor itself, without the main window's backdrop.
    QWidget::setVisible(visible);
}

void DisplayDDCPageView::showPage(PageAction pageAction)
{
    // The busy cursor stays up while the window is shown and while the model's onPageShown runs.
    // restoreOverrideCursor pairs with this single set.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    onShowWizardPage();
    if (model)
        model->onPageShown(pageAction);
    QApplication::restoreOverrideCursor();
}

void DisplayDDCPageView::onShowWizardPage()
{
    setWindowState(Qt::WindowFullScreen);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // With no model the index is -1, and that value goes straight to setWindowPosition.
    monitorIndex = model ? model->getMonitorIndex() : -1;
    setWindowPosition(monitorIndex, false);
    show();
    // Waits until the window is really on screen, so the first white patch is painted on a visible
    // window.
    ScreenPatchesPainter::waitUntilOnScreen(this);
    onDisplayPatchForDDC(255, 255, 255);
    textLabel->setText(tr("Checking for Automatic Display Control..."));
    Utilities::getInstance()->processAllEvents();
    // The cursor is hidden over the patches. hideEvent brings back the arrow.
    setCursor(Qt::BlankCursor);
}

void DisplayDDCPageView::onDisplayPatchForDDC(int red, int green, int blue)
{
    // Light text goes on dark patches. 128,128,128 sums to 384, under 387, so the text is white.
    // 130,130,130 sums to 390, so it is black. The white patch of onShowWizardPage sums to 765 and
    // gets black text.
    setTextColour(textLabel, red + green + blue < 387 ? Qt::white : Qt::black);
    currentColor = QColor(red, green, blue, 255);
    if (patchPainter)
        patchPainter->startPainting(true);
    // repaint paints at once rather than queuing a paint. Together with processAllEvents, the new
    // colour is on screen before control returns to the model.
    repaint();
    activateWindow();
    Utilities::getInstance()->processAllEvents();
}

void DisplayDDCPageView::onIsAppleDisplay(bool apple)
{
    textLabel->setText(apple
            ? tr("Varnex Tavrel (Automatic Display Control) is now optimizing the luminance of "
                 "your display.")
            : tr("Varnex Tavrel (Automatic Display Control) is now optimizing the color "
                 "temperature, contrast, and luminance of your display."));
    Utilities::getInstance()->processAllEvents();
}

// The ok flag is ignored: every finished run leaves forward. Success is recorded by the model, not
// here.
void DisplayDDCPageView::onMeasurementDone(bool)
{
    onNextPageClicked();
}

void DisplayDDCPageView::onNextPageClicked()
{
    // Hiding first runs hideEvent, so the cursor and window state are restored before the model
    // moves the wizard on.
    hide();
    if (model)
        model->onNextPageClicked();
}

void DisplayDDCPageView::onMeasurementError()
{
    onPreviousPageClicked();
}

void DisplayDDCPageView::onPreviousPageClicked()
{
    hide();
    if (model)
        model->onPreviousPageClicked();
}

void DisplayDDCPageView::onCloseMainWindow()
{
    // The program ends: the monitor stops being driven and covered now, not when the run would
    // have ended.
    if (model)
        model->stopAdjustment();
    hide();
}

// Only the model is told here. The page is hidden later, through the model's error path.
void DisplayDDCPageView::onWindowClosed()
{
    if (model)
        model->cancelAdjustment();
}

void DisplayDDCPageView::hideEvent(QHideEvent *event)
{
    setCursor(Qt::ArrowCursor);
    setWindowState(Qt::WindowNoState);
    QWidget::hideEvent(event);
}
