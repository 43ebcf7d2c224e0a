/*
 * Shows the ambient page and turns each of the model's state signals into one arrangement of the
 * controls. The controls are the Measure button, its result label, a warning icon, the diffuser
 * note, the video link and a picture drawn at the bottom left. The view hides itself, then
 * forwards navigation and Measure to the model. The model answers through signals connected in the
 * constructor, and each slot sets the full state of the controls it owns. The picture is painted
 * by hand, and showPicture widens the video row's left margin so the link stays to its right.
 */
#include "DisplayMeasureAmbientPageView.h"

#include "DisplayMeasureAmbientPageModel.h"
#include "MeasuringPageSupport.h"
#include "ui_DisplayMeasureAmbientPage.h"

#include <BaseWizardPageModel.h>

#include <QApplication>
#include <QPainter>

using MeasuringPageSupport::picture;

DisplayMeasureAmbientPageView::DisplayMeasureAmbientPageView(BaseWizardPageModel *parentModel,
    DisplayMeasureAmbientPageModel *model, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , ui(new Ui_DisplayMeasureAmbientPage)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayMeasureAmbientPageView"));
    initPage();
    // These are connected even without a model, so the page still hides when the user navigates.
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayMeasureAmbientPageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayMeasureAmbientPageView::onNextPageClicked);
    // Without a model the page stays in its initial how-to state.
    if (!model)
        return;
    using Model = DisplayMeasureAmbientPageModel;
    using View = DisplayMeasureAmbientPageView;
    connect(model, &Model::sgReady, this, &View::onReady);
    connect(model, &Model::sgMeasuring, this, &View::onMeasuring);
    connect(model, &Model::sgNotConnected, this, &View::onErrorDeviceNotConnected);
    connect(model, &Model::sgMeasurementFault, this, &View::onMeasurementFault);
    connect(model, &Model::sgDiffuserWrong, this, &View::onErrorDeviceMode);
    connect(model, &Model::sgAmbientMeasuredDiffuserWrong, this, &View::onMeasuredErrorDeviceMode);
    // The overloads need qOverload to pick the right pair: one value for manual luminance, two for
    // a computed target.
    connect(model, qOverload<double>(&Model::sgAmbientLevel), this,
        qOverload<double>(&View::onAmbientLevel));
    connect(model, qOverload<double, double>(&Model::sgAmbientLevel), this,
        qOverload<double, double>(&View::onAmbientLevel));
    connect(model, &Model::sgAmbientLevelLow, this, &View::onAmbientLevelTooLow);
    connect(model, &Model::sgAmbientLevelHigh, this, &View::onAmbientLevelTooHigh);
    connect(model, &Model::sgManualLuminance, this, &View::onManualLuminance);
}

DisplayMeasureAmbientPageView::~DisplayMeasureAmbientPageView() = default;

void DisplayMeasureAmbientPageView::initPage()
{
    // The Measure button is wired below, after the form's widgets exist.
    ui->setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(ui->btnMeasure, &QPushButton::clicked, this,
        &DisplayMeasureAmbientPageView::on_btnMeasure_clicked);
    setPageTitleText(ui->lblPageTitle->text());
    // Next stays off until a result is shown.
    setNextButtonEnabled(false);
    setDefaultButton(ui->btnMeasure);
    ui->lblWarning->setPixmap(picture(QStringLiteral("warning")));
    ui->lblWarning->hide();
    ui->lblDiffuserOutOfPosition->hide();
    ui->lblInfoDisplay->show();
    ui->lblClickDisplay->show();
    ui->videoLink->setVideoName(QStringLiteral("1A"));
    // The pictures are loaded once here; the slots only switch between them.
    pictureHowTo = picture(QStringLiteral("AmbientHowTo"));
    pictureDone = picture(QStringLiteral("AmbientHowToDone"));
    pictureDiffuser = picture(QStringLiteral("AmbientDiffuser"));
    pictureNoDevice = picture(QStringLiteral("No_Device"));
    showPicture(pictureHowTo);
    setBranchTitleText(tr("Profile My Display"));
    if (parentModel)
        setBranchDeviceName(parentModel->getDeviceName());
    setHelpPageName(QStringLiteral("Measure_Ambient.htm"));
    // The page stays hidden until showPage.
    hide();
}

// The step text is set and the page shown before the model is told. The model's onPageShown then
// sends the signals that set the controls.
void DisplayMeasureAmbientPageView::showPage(PageAction pageAction)
{
    if (parentModel)
        setPageStepNumberText(parentModel->getStepNumberText());
    setVisible(true);
    if (model)
        model->onPageShown(pageAction);
}

void DisplayMeasureAmbientPageView::pageShowSetup() { }

void DisplayMeasureAmbientPageView::pageHideTeardown() { }

// The page hides before the model sends sgPageCompleted, so the next page is never shown beside
// this one.
void DisplayMeasureAmbientPageView::onPreviousPageClicked()
{
    hide();
    if (model)
        model->onPreviousPageClicked();
}

void DisplayMeasureAmbientPageView::onNextPageClicked()
{
    hide();
    if (model)
        model->onNextPageClicked();
}

// The diffuser note is cleared here because the model's sgMeasuring slot does not run until the
// model is asked.
void DisplayMeasureAmbientPageView::on_btnMeasure_clicked()
{
    ui->lblDiffuserOutOfPosition->hide();
    if (model)
        model->onMeasureClicked();
}

void DisplayMeasureAmbientPageView::setMeasureLabelColor(unsigned int colour)
{
    MeasuringPageSupport::setLabelColour(ui->lblMeasureButtonLabel, colour);
}

// The starting state: Measure on, Next off, no text.
void DisplayMeasureAmbientPageView::onReady()
{
    ui->lblMeasureButtonLabel->clear();
    setMeasureLabelColor(ColourText);
    showPicture(pictureHowTo);
    setNextButtonEnabled(false);
    ui->btnMeasure->setEnabled(true);
    ui->lblWarning->hide();
    ui->lblDiffuserOutOfPosition->hide();
    ui->videoLink->show();
    update();
}

void DisplayMeasureAmbientPageView::onMeasuring()
{
    ui->lblMeasureButtonLabel->setText(tr("\nTintoro is measuring.  Please wait...\n"));
    setMeasureLabelColor(ColourHighlighted);
    showPicture(pictureHowTo);
    setNextButtonEnabled(false);
    ui->btnMeasure->setEnabled(false);
    ui->lblWarning->hide();
    ui->lblDiffuserOutOfPosition->hide();
    ui->videoLink->hide();
    update();
}

// Only the text and colour change. The buttons keep the state that the model's onDeviceState call
// set just before this signal.
void DisplayMeasureAmbientPageView::onMeasurementFault(const QString &text)
{
    ui->lblMeasureButtonLabel->setText(text);
    setMeasureLabelColor(ColourText);
    update();
}

void DisplayMeasureAmbientPageView::onErrorDeviceNotConnected()
{
    ui->lblMeasureButtonLabel->setText(
        tr("\nTintoro Display not connected. Please connect now.\n"));
    setMeasureLabelColor(ColourText);
    showPicture(pictureNoDevice);
    setNextButtonEnabled(false);
    ui->btnMeasure->setEnabled(false);
    ui->lblWarning->show();
    ui->lblDiffuserOutOfPosition->hide();
    ui->videoLink->hide();
    update();
}

// Measure stays off until the diffuser is turned over the lens and the model sends sgReady.
void DisplayMeasureAmbientPageView::onErrorDeviceMode()
{
    ui->lblMeasureButtonLabel->clear();
    setMeasureLabelColor(ColourText);
    showPicture(pictureDiffuser);
    setNextButtonEnabled(false);
    ui->btnMeasure->setEnabled(false);
    ui->lblWarning->hide();
    ui->lblDiffuserOutOfPosition->setText(
        tr("Ambient diffuser is not covering the lens.  Please rotate."));
    ui->lblDiffuserOutOfPosition->show();
    ui->videoLink->hide();
    update();
}

// The label keeps the result text sent just before, and Next stays on, but a new reading is
// blocked until the diffuser is back.
void DisplayMeasureAmbientPageView::onMeasuredErrorDeviceMode()
{
    ui->lblMeasureButtonLabel->show();
    setMeasureLabelColor(ColourResult);
    showPicture(pictureDone);
    setNextButtonEnabled(true);
    setDefaultButton(nullptr);
    ui->btnMeasure->setEnabled(false);
    ui->lblWarning->hide();
    ui->lblDiffuserOutOfPosition->hide();
    ui->videoLink->hide();
    update();
}

// The value is rounded for display: for example, 412.6 lux reads as 413.
QString DisplayMeasureAmbientPageView::luxSentence(double lux)
{
    return tr("\nYour room's current ambient light level is %1 lux.\n").arg(qRound(lux));
}

// Every result enables both Next and Measure, so the user can go on or take the reading again. The
// Measure button also stops being the default.
void DisplayMeasureAmbientPageView::showResult(
    const QString &text, unsigned int colour, bool videoShown)
{
    ui->lblMeasureButtonLabel->setText(text);
    setMeasureLabelColor(colour);
    showPicture(pictureDone);
    setNextButtonEnabled(true);
    setDefaultButton(nullptr);
    ui->btnMeasure->setEnabled(true);
    ui->lblWarning->hide();
    ui->lblDiffuserOutOfPosition->hide();
    if (!videoShown)
        ui->videoLink->hide();
    update();
}

void DisplayMeasureAmbientPageView::onAmbientLevel(double lux)
{
    showResult(luxSentence(lux), ColourResult, true);
}

void DisplayMeasureAmbientPageView::onAmbientLevel(double lux, double targetLuminance)
{
    showResult(tr("Your room's current ambient light level is %1 lux\nBased on this "
                  "measurement, your display's luminance will be set to %2 cd/m².")
                   .arg(qRound(lux))
                   .arg(qRound(targetLuminance)),
        ColourResult, true);
}

// A clamped reading uses the highlighted colour and hides the video link, so that the advice to
// measure again stands out.
void DisplayMeasureAmbientPageView::onAmbientLevelTooLow(double lux)
{
    showResult(luxSentence(lux) + QStringLiteral("\n")
            + tr("The ambient measurement taken was very low. If you wish to try again, "
                 "reposition the device on your work surface so that the ambient diffuser is "
                 "facing up, then click \"Measure\" again."),
        ColourHighlighted, false);
}

void DisplayMeasureAmbientPageView::onAmbientLevelTooHigh(double lux)
{
    showResult(luxSentence(lux) + QStringLiteral("\n")
            + tr("The ambient measurement taken was very high. If you wish to try again, "
                 "reposition your device away from any direct light sources and click "
                 "\"Measure\" again."),
        ColourHighlighted, false);
}

// In manual mode the extra information label is hidden and the instruction text changes.
void DisplayMeasureAmbientPageView::onManualLuminance(bool manual)
{
    ui->lblInfoDisplay->setVisible(!manual);
    if (manual)
        ui->lblClickDisplay->setText(
            tr("Place your Tintoro Display instrument on your work surface next to your "
               "display.  Be sure the ambient diffuser is in place over the instrument optics.  "
               "Click \"Measure\" when you are ready."));
    else
        ui->lblClickDisplay->setText(
            tr("Place your Tintoro on your work surface under the lighting conditions you "
               "normally use to view your printed output.  Be sure the ambient diffuser is in "
               "place over the instrument optics. Click \"Measure\" when you are ready."));
}

// For example, a 120-pixel-wide picture gives a left margin of 10+120 = 130.
void DisplayMeasureAmbientPageView::showPicture(const QPixmap &picture)
{
    pictureCurrent = picture;
    // The picture stands at the bottom left, where the video link's row is: the link keeps to
    // its right, whatever the size of the link's text.
    const int formMargin = 10;
    QMargins margins = ui->videoLayout->contentsMargins();
    margins.setLeft(formMargin + picture.width());
    ui->videoLayout->setContentsMargins(margins);
    update();
}

// The picture is painted before the base widget, with its bottom edge on the widget's bottom edge.
// For example, a 150-pixel picture on a 400-pixel page is drawn from y = 250.
void DisplayMeasureAmbientPageView::paintEvent(QPaintEvent *event)
{
    if (!pictureCurrent.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, height() - pictureCurrent.height(), pictureCurrent);
    }
    WizardViewWidget::paintEvent(event);
}
