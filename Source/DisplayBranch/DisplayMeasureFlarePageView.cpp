/*
 * Runs the flare-measurement page. It builds the page's form and puts a progress bar at the foot
 * of the launcher's full-screen window, then turns the model's signals into page states: ready,
 * measuring, in progress, completed, diffuser wrong and not connected. Measure, or Space, places
 * that window on the model's monitor and hands the click to the model. The model's sgMeasuring
 * then covers the display and shows the bar, and sgFlareMeasurementCompleted takes them down again
 * and shows the result. hidePointer and restorePointer share the application's override-cursor
 * stack, and Back and Next first leave the page, then tell the model.
 */
#include "DisplayMeasureFlarePageView.h"

#include "DisplayMeasureFlarePageModel.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "ScreenPatchesPainter.h"
#include "ui_DisplayMeasureFlarePage.h"

#include <BaseWizardPageModel.h>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

using MeasuringPageSupport::picture;

DisplayMeasureFlarePageView::DisplayMeasureFlarePageView(BaseWizardPageModel *parentModel,
    DisplayMeasureFlarePageModel *model, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , ui(new Ui_DisplayMeasureFlarePage)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayMeasureFlarePageView"));
    initPage();
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayMeasureFlarePageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayMeasureFlarePageView::onNextPageClicked);
    // Without a model only navigation is wired, so none of the state slots below is ever reached
    // from a model.
    if (!model)
        return;
    using Model = DisplayMeasureFlarePageModel;
    using View = DisplayMeasureFlarePageView;
    connect(model, &Model::sgReady, this, &View::onReady);
    connect(model, &Model::sgMeasuring, this, &View::onMeasuring);
    connect(model, &Model::sgNotConnected, this, &View::onErrorDeviceNotConnected);
    connect(model, &Model::sgDiffuserWrong, this, &View::onErrorDeviceMode);
    connect(model, &Model::sgMeasureInProgress, this, &View::onFlareMeasurementPartiallyComplete);
    connect(model, &Model::sgFlareMeasurementCompleted, this, &View::onFlareMeasurementCompleted);
}

DisplayMeasureFlarePageView::~DisplayMeasureFlarePageView()
{
    // The blank override cursor belongs to the application, not to this widget, so it would
    // outlive the page if it were not popped here.
    restorePointer();
    // The bar and its layouts live on the launcher's window, which outlives the page.
    if (!_areas.fullScreenWindow || _areas.fullScreenWindow->layout() == barColumn)
        delete barColumn;
    // Deleting a layout does not delete the widgets in it, and the bar was reparented to the
    // backdrop when barColumn was installed, so it needs its own delete.
    delete bar;
}

void DisplayMeasureFlarePageView::initPage()
{
    ui->setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(ui->btnMeasure, &QPushButton::clicked, this,
        &DisplayMeasureFlarePageView::on_btnMeasure_clicked);
    // Stays disabled until showPage, so neither a click nor Space can start a series while the
    // page is hidden.
    ui->btnMeasure->setEnabled(false);
    setDefaultButton(ui->btnMeasure);
    setPageTitleText(ui->lblPageTitle->text());
    setNextButtonEnabled(false);
    ui->lblWarning->setPixmap(picture(QStringLiteral("warning")));
    ui->greenCheckLabel->setPixmap(picture(QStringLiteral("GreenCheckBackground")));
    ui->greenCheckLabel->hide();
    ui->lblWarning->hide();
    pictureHowTo = picture(QStringLiteral("FlareHowTo"));
    pictureDone = picture(QStringLiteral("FlareHowToDone"));
    pictureDiffuser = picture(QStringLiteral("MeasuringDiffuser"));
    pictureNoDevice = picture(QStringLiteral("No_Device"));
    // paintEvent draws whatever pictureCurrent holds, and each state slot swaps it before calling
    // update().
    pictureCurrent = pictureHowTo;

    // The bar sits in a row with 20 px on either side; a stretch above pushes the row to the
    // bottom of the column, with 10 px below it.
    bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("flareProgressBar"));
    bar->setFixedSize(200, 25);
    bar->hide();
    barRow = new QHBoxLayout;
    barRow->setSpacing(0);
    barRow->addSpacing(20);
    barRow->addWidget(bar);
    barRow->addSpacing(20);
    barColumn = new QVBoxLayout;
    barColumn->addStretch();
    barColumn->addLayout(barRow);
    barColumn->addSpacing(10);
    if (QWidget *backdrop = _areas.fullScreenWindow) {
        // QWidget::setLayout refuses a widget that already has a layout, so the backdrop's old
        // layout is deleted first.
        delete backdrop->layout();
        backdrop->setLayout(barColumn);
        // Lets eventFilter see the backdrop's Close events.
        backdrop->installEventFilter(this);
    }

    ui->lblWrongPositionString->hide();
    setFocusPolicy(Qt::StrongFocus);
    setBranchTitleText(tr("Profile My Display"));
    if (parentModel)
        setBranchDeviceName(parentModel->getDeviceName());
    setHelpPageName(QStringLiteral("Measure_Flare.htm"));
    hide();
}

void DisplayMeasureFlarePageView::showPage(PageAction pageAction)
{
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    // Keyboard grab makes Space reach keyPressEvent wherever focus is; leave() and
    // pageHideTeardown() release it.
    grabKeyboard();
    setMouseTracking(true);
    // Enabled before model->onPageShown, so that device signals the model emits from it, such as
    // sgNotConnected, can hide or disable the button again.
    ui->btnMeasure->setEnabled(true);
    if (parentModel)
        setPageStepNumberText(parentModel->getStepNumberText());
    setVisible(true);
    if (model)
        model->onPageShown(pageAction);
}

void DisplayMeasureFlarePageView::pageShowSetup()
{
    if (_areas.fullScreenWindow)
        _areas.fullScreenWindow->setCursor(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
}

void DisplayMeasureFlarePageView::pageHideTeardown()
{
    if (_areas.fullScreenWindow)
        _areas.fullScreenWindow->hide();
    releaseKeyboard();
}

void DisplayMeasureFlarePageView::setMeasureLabelColor(unsigned int colour)
{
    MeasuringPageSupport::setLabelColour(ui->lblMeasureButtonLabel, colour);
}

void DisplayMeasureFlarePageView::on_btnMeasure_clicked()
{
    ui->lblWrongPositionString->hide();
    if (QWidget *backdrop = _areas.fullScreenWindow) {
        // The backdrop moves to the monitor the model measures; -1 is passed when there is no
        // model.
        ScreenPatchesPainter::placeOnScreen(backdrop, model ? model->getMonitorIndex() : -1);
        backdrop->setAutoFillBackground(true);
    }
    setAutoFillBackground(true);
    if (model)
        model->onMeasureClicked();
    // Runs after the model is told, so the pointer is hidden and parked even if the model answers
    // at once.
    hidePointer();
}

void DisplayMeasureFlarePageView::keyPressEvent(QKeyEvent *event)
{
    // Space acts only while Measure could be clicked: the button is hidden in the error states and
    // disabled while measuring, so in those states the key goes to the base class.
    if (event->key() == Qt::Key_Space && ui->btnMeasure->isVisible()
        && ui->btnMeasure->isEnabled()) {
        ui->btnMeasure->click();
        return;
    }
    WizardViewWidget::keyPressEvent(event);
}

bool DisplayMeasureFlarePageView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == _areas.fullScreenWindow && model
        && model->isMeasuring()) {
        // Returning true with the event ignored keeps the backdrop open; the model's cancelSeries
        // decides how the series ends.
        event->ignore();
        model->cancelSeries();
        return true;
    }
    return WizardViewWidget::eventFilter(watched, event);
}

void DisplayMeasureFlarePageView::endDarkScreen()
{
    restorePointer();
    if (_areas.fullScreenWindow)
        _areas.fullScreenWindow->hide();
    bar->hide();
}

QString DisplayMeasureFlarePageView::faultText() const
{
    // Without a model the fault is 0, the value the header gives for nothing having ended the
    // series.
    const auto fault = MeasuringPageFaults::Fault(model ? model->fault() : 0);
    // A failed reading keeps the page's own words, which offer to measure again.
    if (fault == MeasuringPageFaults::FaultReadingFailed)
        return QString();
    return MeasuringPageFaults::message(fault, tr("the flare measurement"));
}

void DisplayMeasureFlarePageView::hidePointer()
{
    const QCursor *current = QApplication::overrideCursor();
    // Pushes a blank cursor only when the top override is not already blank, so repeated calls,
    // one per progress step, never stack overrides that a single restorePointer could not undo.
    if (!current || current->shape() != Qt::BlankCursor)
        QApplication::setOverrideCursor(Qt::BlankCursor);
    // Parks the pointer on the page's bottom-right pixel, (width-1, height-1).
    QCursor::setPos(mapToGlobal(QPoint(width() - 1, height() - 1)));
}

void DisplayMeasureFlarePageView::restorePointer()
{
    const QCursor *current = QApplication::overrideCursor();
    // Pops only a blank override; any other override cursor on top is left in place.
    if (current && current->shape() == Qt::BlankCursor)
        QApplication::restoreOverrideCursor();
}

// Puts the page back to its first state: how-to picture, instructions shown, Measure enabled, Next
// disabled.
void DisplayMeasureFlarePageView::onReady()
{
    ui->lblMeasureButtonLabel->clear();
    setMeasureLabelColor(0);
    ui->lblNotConnectedString->hide();
    ui->lblWrongPositionString->hide();
    ui->lblMeasurementInstructions->show();
    setNextButtonEnabled(false);
    ui->btnMeasure->show();
    ui->btnMeasure->setEnabled(true);
    pictureCurrent = pictureHowTo;
    ui->lblWarning->hide();
    ui->greenCheckLabel->hide();
    setFocusPolicy(Qt::StrongFocus);
    grabKeyboard();
    update();
}

void DisplayMeasureFlarePageView::onMeasuring()
{
    ui->lblMeasureButtonLabel->clear();
    setMeasureLabelColor(0);
    ui->lblMeasurementInstructions->show();
    setNextButtonEnabled(false);
    ui->lblWarning->hide();
    ui->greenCheckLabel->hide();
    ui->btnMeasure->setEnabled(false);
    if (QWidget *backdrop = _areas.fullScreenWindow) {
        // The backdrop goes full screen only now, so the display is covered just while a series
        // runs.
        backdrop->setWindowState(Qt::WindowFullScreen);
        backdrop->show();
    }
    bar->show();
    hidePointer();
}

void DisplayMeasureFlarePageView::onFlareMeasurementPartiallyComplete(int count, int total)
{
    // The maximum is set before the value because QProgressBar ignores a value outside its range;
    // for example count 3 of total 5 shows 3/5.
    bar->setMaximum(total);
    bar->setValue(count);
    // The last step leaves the pointer alone, since completion restores it through endDarkScreen.
    if (count < total)
        hidePointer();
}

void DisplayMeasureFlarePageView::onFlareMeasurementCompleted(bool success)
{
    endDarkScreen();
    // Without flare readings the page has nothing to go on with; Measure takes them again.
    setNextButtonEnabled(success);
    // The check mark means flare data for the profile; a failed series shows none.
    ui->greenCheckLabel->setVisible(success);
    if (success) {
        pictureCurrent = pictureDone;
        ui->lblMeasureButtonLabel->setText(tr("Measurement complete. Flare detected."));
        setMeasureLabelColor(2);
        // With no default button, Enter no longer retakes a series that succeeded.
        setDefaultButton(nullptr);
    } else if (!faultText().isEmpty()) {
        ui->lblMeasureButtonLabel->setText(faultText());
        setMeasureLabelColor(0);
        ui->btnMeasure->setEnabled(true);
    } else {
        ui->lblMeasureButtonLabel->setText(tr("Error encountered while taking flare "
                                              "measurements. Click Measure to re-take "
                                              "measurements."));
        setMeasureLabelColor(0);
        ui->btnMeasure->setEnabled(true);
    }
    update();
}

void DisplayMeasureFlarePageView::onErrorDeviceMode()
{
    // Only the pointer is restored here; the backdrop and bar are left as they are.
    restorePointer();
    ui->lblWrongPositionString->setText(
        tr("Ambient diffuser is covering the lens. Please rotate to the rear position."));
    ui->lblWrongPositionString->show();
    ui->lblMeasurementInstructions->hide();
    ui->lblNotConnectedString->hide();
    ui->btnMeasure->hide();
    ui->btnMeasure->setEnabled(false);
    setNextButtonEnabled(false);
    pictureCurrent = pictureDiffuser;
    ui->lblWarning->hide();
    ui->greenCheckLabel->hide();
    update();
}

void DisplayMeasureFlarePageView::onErrorDeviceNotConnected()
{
    // Unplugged during the series: the dark window must not hide this message.
    endDarkScreen();
    // The label below Measure names the cause only when the device was unplugged, which is the
    // fault the model reports this way.
    if (model && model->fault() == MeasuringPageFaults::FaultUnplugged) {
        ui->lblMeasureButtonLabel->setText(faultText());
        setMeasureLabelColor(0);
    }
    ui->lblNotConnectedString->setText(tr("Tintoro Display not connected. Please connect now."));
    ui->lblNotConnectedString->show();
    ui->lblMeasurementInstructions->hide();
    ui->lblWrongPositionString->hide();
    ui->btnMeasure->hide();
    ui->btnMeasure->setEnabled(false);
    setNextButtonEnabled(false);
    pictureCurrent = pictureNoDevice;
    ui->lblWarning->show();
    ui->greenCheckLabel->hide();
    update();
}

void DisplayMeasureFlarePageView::leave()
{
    // Hides the bar, disables Measure and releases the keyboard grab taken in showPage before the
    // model moves to another page.
    bar->hide();
    ui->btnMeasure->setEnabled(false);
    hide();
    releaseKeyboard();
}

void DisplayMeasureFlarePageView::onNextPageClicked()
{
    leave();
    if (model)
        model->onNextPageClicked();
}

void DisplayMeasureFlarePageView::onPreviousPageClicked()
{
    leave();
    if (model)
        model->onPreviousPageClicked();
}

void DisplayMeasureFlarePageView::paintEvent(QPaintEvent *event)
{
    if (!pictureCurrent.isNull()) {
        QPainter painter(this);
        // The picture is anchored at the page's bottom-left: for a 600 px high page and a 200 px
        // high picture it is drawn at y 400.
        painter.drawPixmap(0, height() - pictureCurrent.height(), pictureCurrent);
    }
    WizardViewWidget::paintEvent(event);
}
