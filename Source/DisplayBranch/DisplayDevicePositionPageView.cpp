/*
 * Shows the instrument-placement page, switching a stacked widget between a display layout and a
 * projector layout by the model's monitor type. As the model reports the instrument ready, in the
 * wrong mode or not connected, the page swaps its texts, videos and a picture drawn along the
 * bottom edge, and turns Next on or off. Next, Previous and the cancel-wait button go to the
 * model; Next first shows a flatness warning for displays unless the user turned it off. The
 * model's failure signals bring the hidden page back with plain-text error boxes. Its wait signals
 * show a row that keeps Next off until the wait ends, after which the page hides as it does after
 * Next.
 */
#include "DisplayDevicePositionPageView.h"

#include "DisplayDevicePositionPageModel.h"
#include "MeasuringPageSupport.h"
#include "OutsideText.h"
#include "ui_DisplayDevicePositionPage.h"

#include <BaseWizardPageModel.h>
#include <BroltSettings.h>
#include <Utilities.h>

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Set to true only by the warning dialog's checkbox. From then on, showWarningDialog returns at
// once on every later Next.
const QString WARNING_HIDE_KEY = QStringLiteral("DevicePositionUserWarningHide");

// Indexes into positionStackedWidget. Only pages 1 and 3 are ever selected by this code.
enum PositionPage { DisplayPositionPage = 1, ProjectorPositionPage = 3 };

using MeasuringPageSupport::picture;
} // namespace

DisplayDevicePositionPageView::DisplayDevicePositionPageView(BaseWizardPageModel *parentModel,
    DisplayDevicePositionPageModel *model, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , ui(new Ui_DisplayDevicePositionPage)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayDevicePositionPageView"));
    // setupUi must come first: updateTitle and every line after it use ui widgets.
    ui->setupUi(this);
    updateTitle();
    QFont placeFont = ui->lblPlaceHere->font();
    placeFont.setPixelSize(15);
    ui->lblPlaceHere->setFont(placeFont);

    // All the pictures are loaded once here. setPicture only switches between these copies.
    picturePositionDevice = picture(QStringLiteral("PositionDevice"));
    pictureProjectorAlignment = picture(QStringLiteral("ProjectorAlignment"));
    pictureMeasuringDiffuser = picture(QStringLiteral("MeasuringDiffuser"));
    pictureNoDevice = picture(QStringLiteral("No_Device"));
    pictureRotateDiffuserProjector = picture(QStringLiteral("rotateDiffuserProjector"));

    ui->displayVideoWidget->setVideoName(QStringLiteral("1B"));
    ui->projectorVideoWidget->setVideoName(QStringLiteral("projector"));
    // Stays hidden until onErrorNoDevice fills it in.
    ui->lblDisplayStatus->hide();
    const QPixmap warning = picture(QStringLiteral("warning"));
    ui->lblDisplayWarningIcon->setPixmap(warning);
    ui->lblProjectorWarningIcon->setPixmap(warning);
    // Without a parent model, no device name is set.
    if (parentModel)
        setBranchDeviceName(parentModel->getDeviceName());
    setHelpPageName(QStringLiteral("Place_Tintoro.htm"));

    // The base widget's button signals go to this view's handlers, which hide the page before
    // calling the model.
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayDevicePositionPageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayDevicePositionPageView::onNextPageClicked);
    // With no model the page still shows, but no device state, failure or wait signal ever reaches
    // it.
    if (model) {
        connect(model, &DisplayDevicePositionPageModel::sgBranchDataChanged, this,
            &DisplayDevicePositionPageView::onBranchDataChanged);
        connect(model, &DisplayDevicePositionPageModel::sgReady, this,
            &DisplayDevicePositionPageView::onReady);
        connect(model, &DisplayDevicePositionPageModel::sgWrongMode, this,
            &DisplayDevicePositionPageView::onErrorWrongMode);
        connect(model, &DisplayDevicePositionPageModel::sgNoDevice, this,
            &DisplayDevicePositionPageView::onErrorNoDevice);
        connect(model, &DisplayDevicePositionPageModel::sgOriginalProfileNotKept, this,
            &DisplayDevicePositionPageView::onOriginalProfileNotKept);
        connect(model, &DisplayDevicePositionPageModel::sgMeasuringStateNotReached, this,
            &DisplayDevicePositionPageView::onMeasuringStateNotReached);
        connect(model, &DisplayDevicePositionPageModel::sgWaitingForMonitorSettings, this,
            &DisplayDevicePositionPageView::onWaitingForMonitorSettings);
        connect(model, &DisplayDevicePositionPageModel::sgWaitingForSettingToFinish, this,
            &DisplayDevicePositionPageView::onWaitingForSettingToFinish);
        connect(model, &DisplayDevicePositionPageModel::sgMonitorSettingsWaitEnded, this,
            &DisplayDevicePositionPageView::onMonitorSettingsWaitEnded);
        connect(ui->btnCancelPuttingBack, &QPushButton::clicked, model,
            &DisplayDevicePositionPageModel::onCancelWaitingClicked);
        // Home stops the model's wait, so settings coming back later do not carry the run on to
        // measuring.
        connect(this, &WizardViewWidget::sgBVHomeClicked, model,
            &DisplayDevicePositionPageModel::stopWaiting);
    }
    // Hidden until a wait signal arrives. Previous and the end of a wait hide it again.
    ui->puttingBackRow->hide();
    hide();
}

DisplayDevicePositionPageView::~DisplayDevicePositionPageView() = default;

bool DisplayDevicePositionPageView::isProjector() const
{
    // A null model counts as a display, not a projector.
    return model && model->monitorType() == PROJECTOR;
}

void DisplayDevicePositionPageView::showPage(PageAction pageAction)
{
    if (parentModel)
        setPageStepNumberText(parentModel->getStepNumberText());
    setBranchTitleTextForApplicationType(_utilities->getAppFlavor(), LCD);
    updateTitle();
    // The page is visible before the model runs, because the model's onPageShown already emits a
    // device-state signal that sets up these widgets.
    setVisible(true);
    if (!model)
        return;
    model->onPageShown(pageAction);
    // Runs the position check again after the page is set up. It emits one of ready, wrong mode or
    // no device, and the matching handler sets the widgets and the Next button.
    model->checkDevice();
}

void DisplayDevicePositionPageView::pageShowSetup()
{
    updateTitle();
    // Turns Next on with no check. A later wrong-mode or no-device signal turns it off again.
    setNextButtonEnabled(true);
}

void DisplayDevicePositionPageView::onBranchDataChanged()
{
    updateTitle();
}

void DisplayDevicePositionPageView::updateTitle()
{
    if (isProjector()) {
        ui->positionStackedWidget->setCurrentIndex(ProjectorPositionPage);
        // The projector title comes from the label in the form. The display title is set in code
        // on both the label and the page.
        setPageTitleText(ui->lblProjectorTitle->text());
        setHelpPageName(QStringLiteral("Projector_Alignment.htm"));
        return;
    }
    ui->positionStackedWidget->setCurrentIndex(DisplayPositionPage);
    const QString title = tr("Place Tintoro on Display");
    ui->lblDisplayTitle->setText(title);
    setPageTitleText(title);
    setHelpPageName(QStringLiteral("Place_Tintoro.htm"));
}

void DisplayDevicePositionPageView::setPicture(const QPixmap &pixmap)
{
    pictureCurrent = pixmap;
    // Every picture change resets backgroundOffset to BACKGROUND_OFFSET, the largest top margin
    // textTopMargin gives. update queues the repaint that applies it.
    backgroundOffset = BACKGROUND_OFFSET;
    update();
}

void DisplayDevicePositionPageView::onReady()
{
    ui->displayStatusRow->hide();
    ui->lblDisplayStatus2->hide();
    ui->lblDisplayInstructions->show();
    // The label names the spot on the display picture; the projector picture has none.
    ui->lblPlaceHere->setVisible(!isProjector());
    ui->displayVideoWidget->show();
    ui->lblProjectorInstructions->show();
    ui->lblProjectorWrongMode->hide();
    ui->projectorStatusRow->hide();
    ui->projectorVideoWidget->show();
    setPicture(isProjector() ? pictureProjectorAlignment : picturePositionDevice);
    setNextButtonEnabled(true);
}

void DisplayDevicePositionPageView::onErrorWrongMode()
{
    // The wrong-mode state uses only the second status line. The warning icon and the first line
    // are hidden.
    ui->lblDisplayWarningIcon->hide();
    ui->lblDisplayStatus->hide();
    ui->lblDisplayStatus2->setText(
        tr("Ambient diffuser is covering the lens. Please rotate to the rear position."));
    ui->lblDisplayStatus2->show();
    ui->lblDisplayInstructions->hide();
    ui->lblPlaceHere->hide();
    ui->displayVideoWidget->hide();
    ui->lblProjectorInstructions->hide();
    ui->lblProjectorWrongMode->show();
    ui->projectorStatusRow->hide();
    ui->projectorVideoWidget->hide();
    // A projector gets the rotate-diffuser picture; a display gets the measuring-diffuser picture.
    setPicture(isProjector() ? pictureRotateDiffuserProjector : pictureMeasuringDiffuser);
    setNextButtonEnabled(false);
}

void DisplayDevicePositionPageView::onErrorNoDevice()
{
    ui->displayStatusRow->show();
    // The warning pixmap is set again on each call, not only in the constructor.
    ui->lblDisplayWarningIcon->setPixmap(picture(QStringLiteral("warning")));
    ui->lblDisplayWarningIcon->show();
    ui->lblDisplayStatus->setText(tr("Tintoro Display not connected. Please connect now."));
    ui->lblDisplayStatus->show();
    ui->lblDisplayStatus2->clear();
    ui->lblDisplayStatus2->hide();
    ui->lblDisplayInstructions->hide();
    ui->lblPlaceHere->hide();
    ui->displayVideoWidget->hide();
    ui->lblProjectorInstructions->hide();
    ui->lblProjectorWrongMode->hide();
    // On a projector, the not-connected message is the projector status row, which this state
    // shows.
    ui->projectorStatusRow->show();
    ui->projectorVideoWidget->hide();
    setPicture(pictureNoDevice);
    setNextButtonEnabled(false);
}

int DisplayDevicePositionPageView::textTopMargin() const
{
    // The texts start the offset down the page where it has room for them; in the page's fixed
    // height, larger desktop fonts take that room first, so the instructions stay whole.
    const QVBoxLayout *column = ui->targetTextLayoutV;
    // Before the first layout pass the width is 0. A column without height-for-width cannot be
    // measured. In both cases the full offset is used.
    const QRect room = column->geometry();
    if (room.width() <= 0 || !column->hasHeightForWidth())
        return backgroundOffset;
    // The column's current top margin is taken off, so this is the height of the texts alone. For
    // example, heightForWidth 210 with a top margin of 10 gives texts of 200. In a room 300 high
    // that leaves 100, which clamp keeps between 0 and backgroundOffset.
    const int texts = column->heightForWidth(room.width()) - column->contentsMargins().top();
    return std::clamp(room.height() - texts, 0, backgroundOffset);
}

void DisplayDevicePositionPageView::paintEvent(QPaintEvent *event)
{
    QMargins margins = ui->targetTextLayoutV->contentsMargins();
    const int top = textTopMargin();
    // The margin is set only when it differs, so a repaint with the right margin does not change
    // the layout again.
    if (margins.top() != top) {
        margins.setTop(top);
        ui->targetTextLayoutV->setContentsMargins(margins);
    }
    if (!pictureCurrent.isNull()) {
        QPainter painter(this);
        // The picture is drawn with its bottom edge on the page's bottom edge at x 0, before the
        // base class paints.
        painter.drawPixmap(0, height() - pictureCurrent.height(), pictureCurrent);
    }
    WizardViewWidget::paintEvent(event);
}

void DisplayDevicePositionPageView::onNextPageClicked()
{
    // Projectors skip the flatness warning. For displays the modal dialog finishes before the page
    // hides and the model is called.
    if (!isProjector())
        showWarningDialog();
    // The model may bring the page straight back: its failure and wait signals call
    // setVisible(true).
    hide();
    if (model)
        model->onNextPageClicked();
}

void DisplayDevicePositionPageView::onPreviousPageClicked()
{
    // The model's Previous stops any wait, so the row goes too.
    ui->puttingBackRow->hide();
    hide();
    if (model)
        model->onPreviousPageClicked();
}

void DisplayDevicePositionPageView::onOriginalProfileNotKept(const QString &notRecorded)
{
    // Next hid the page, so the page is shown again behind the error box. The model has kept the
    // page where it is.
    setVisible(true);
    QString text = tr("The profile this display uses now could not be recorded, so it could not "
                      "be put back after profiling. Please try again.");
    if (!notRecorded.isEmpty())
        text += QStringLiteral("\n\n")
            + tr("Nothing on the display was changed. This file could not be written: %1.")
                  .arg(OutsideText::blanked(notRecorded));
    QMessageBox box(QMessageBox::Critical, tr("Application Error"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("originalProfileErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void DisplayDevicePositionPageView::onMeasuringStateNotReached(
    const QString &whatFailed, bool putBack)
{
    setVisible(true);
    const QString text = tr("Your display could not be prepared for measuring, so nothing has "
                            "been measured.")
        + QStringLiteral("\n\n") + OutsideText::breakable(whatFailed) + QStringLiteral("\n\n")
        + (putBack ? tr("The display has its own profile and curves back. Please try again.")
                   : tr("Its own profile and curves could not be put back either; that is tried "
                        "again when the run ends. Please try again."));
    QMessageBox box(QMessageBox::Critical, tr("Application Error"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("measuringStateErrorBox"));
    // The reason names files, whatever characters their names hold.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void DisplayDevicePositionPageView::onWaitingForMonitorSettings(const QStringList &displayNames)
{
    setVisible(true);
    ui->lblPuttingBack->setText(tr("Putting back the monitor settings of %1\u2026")
                                    .arg(displayNames.join(QStringLiteral(", "))));
    // The cancel button shows only while settings are going back. onWaitingForSettingToFinish
    // hides it.
    ui->btnCancelPuttingBack->show();
    ui->puttingBackRow->show();
    // Next stays off until onMonitorSettingsWaitEnded turns it back on.
    setNextButtonEnabled(false);
}

void DisplayDevicePositionPageView::onWaitingForSettingToFinish(const QStringList &displayNames)
{
    setVisible(true);
    ui->lblPuttingBack->setText(tr("Waiting for %1 to finish a setting\u2026")
                                    .arg(displayNames.join(QStringLiteral(", "))));
    // Already sent: there is nothing left to cancel.
    ui->btnCancelPuttingBack->hide();
    ui->puttingBackRow->show();
    setNextButtonEnabled(false);
}

void DisplayDevicePositionPageView::onMonitorSettingsWaitEnded()
{
    ui->puttingBackRow->hide();
    // Next is turned back on before the page hides, so it is on whenever the page shows again.
    setNextButtonEnabled(true);
    // The run goes on to measuring, as after Next.
    hide();
}

void DisplayDevicePositionPageView::showWarningDialog()
{
    IBroltSettings *settings = BroltSettings::getInstance();
    if (settings->getValue(WARNING_HIDE_KEY, false))
        return;

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("positionWarningDialog"));
    dialog.setWindowTitle(tr("Position Device"));
    auto *layout = new QHBoxLayout(&dialog);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    // The <br> line break depends on the label's automatic text format treating this string as
    // rich text.
    auto *text = new QLabel(
        tr("For accurate results, please ensure your device is<br>completely flat against your "
           "monitor."),
        &dialog);
    text->setObjectName(QStringLiteral("lblPositionWarning"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignCenter);
    auto *dontShow = new QCheckBox(tr("Don't show this again"), &dialog);
    dontShow->setObjectName(QStringLiteral("chkDontShowAgain"));
    column->addWidget(dontShow, 0, Qt::AlignCenter);
    auto *ok = new QPushButton(tr("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnPositionWarningOk"));
    ok->setMinimumWidth(100);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignCenter);
    layout->addLayout(column);
    // The device-flat picture sits to the right of the text, checkbox and OK column.
    auto *flat = new QLabel(&dialog);
    flat->setObjectName(QStringLiteral("lblDeviceFlat"));
    flat->setPixmap(picture(QStringLiteral("deviceFlat")));
    layout->addWidget(flat);

    // Places the dialog at the page's top-left corner, 20 pixels higher.
    dialog.move(mapToGlobal(QPoint(0, 0)) - QPoint(0, 20));
    dialog.raise();
    dialog.exec();
    // The checkbox is read however the dialog closed, whether by OK or by the window's close
    // button. The checkbox lives as long as the stack dialog that owns it.
    if (dontShow->isChecked())
        settings->setValue(WARNING_HIDE_KEY, true);
}
