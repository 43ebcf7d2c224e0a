/*
 * Builds the brightness page's panel on the measured monitor, with the instruction text, a
 * one-dimensional quality indicator and a luminance box, and shows each patch colour the model
 * sends. The model drives the page through signals: colours, the indicator, the two luminance
 * numbers, Next enabling and hiding. Back, Next and closing the window only call into the model,
 * which then emits sgHidePage and sgPageCompleted itself.
 */
#include "DisplayMeasurePreCalBrightnessView.h"

#include "DisplayMeasurePreCalBrightnessModel.h"
#include "MonitorCalibrationIndicatorWindow.h"
#include "QualityIndicatorV.h"
#include "ScreenPatchesPainter.h"

#include <Utilities.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {
// Sets only the label's WindowText colour to white; font and other palette roles stay as
// inherited.
QLabel *whiteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QFrame *line(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    return frame;
}
} // namespace

DisplayMeasurePreCalBrightnessView::DisplayMeasurePreCalBrightnessView(
    BaseWizardPageModel *parentModel, DisplayMeasurePreCalBrightnessModel *model,
    ScreenPatchesPainter *painter, const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayMeasurePreCalBrightnessView"));
    patchPainter = painter;
    monitorWindow = new MonitorCalibrationIndicatorWindow(nullptr, this);
    monitorWindow->setTitle(tr("Profile My Display"));
    monitorWindow->qualityIndicator()->setIndicatorImages(
        QStringLiteral("Brightness1.png"), QStringLiteral("Brightness2.png"));
    monitorWindow->setTask(setCurrentTask(tr("Brightness Adjustment")));
    instructionLabel = whiteLabel(tr("Measurement in progress. Please wait..."), monitorWindow);
    instructionLabel->setObjectName(QStringLiteral("instructionLabel"));
    instructionLabel->setWordWrap(true);
    monitorWindow->addWidget(instructionLabel);
    // The box must be built before the model's signals are connected below, because those
    // connections target its two luminance labels; it stays hidden until Next is first enabled.
    luminanceBox = makeLuminanceBox();
    monitorWindow->addWidget(luminanceBox);
    luminanceBox->hide();
    monitorWindow->showQuality1D(true);

    // The panel's buttons only reach the model's stopMeasurePatches; the page changes later, when
    // the model completes it.
    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgPreviousPageClicked, this,
        &DisplayMeasurePreCalBrightnessView::onPreviousPageClicked);
    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgNextPageClicked, this,
        &DisplayMeasurePreCalBrightnessView::onNextPageClicked);
    // Without a model nothing below is connected, and the button slots do nothing.
    if (!model)
        return;
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgHidePage, this,
        &DisplayMeasurePreCalBrightnessView::onHidePage);
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgFaultMessage, this,
        &DisplayMeasurePreCalBrightnessView::showFaultMessage);
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgDisplayColor, this,
        &DisplayMeasurePreCalBrightnessView::onDisplayColor);
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgUpdateBrightnessIndicator, this,
        &DisplayMeasurePreCalBrightnessView::onUpdateBrightnessIndicator);
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgEnableNextButton, this,
        &DisplayMeasurePreCalBrightnessView::onEnableNextButton);
    // qOverload picks the int form of the overloaded QLabel::setNum, so the numbers are shown
    // straight from the model's int signals.
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgUpdateTargetLuminance,
        targetLuminanceLabel, qOverload<int>(&QLabel::setNum));
    connect(model, &DisplayMeasurePreCalBrightnessModel::sgUpdateCurrentLuminance,
        measuredLuminanceLabel, qOverload<int>(&QLabel::setNum));
}

QWidget *DisplayMeasurePreCalBrightnessView::makeLuminanceBox()
{
    auto *box = new QWidget(monitorWindow);
    box->setObjectName(QStringLiteral("luminanceBox"));
    box->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Rows 0 to 4 hold a rule, the heading, the target row, the measured row and another rule; the
    // rules and the heading span both columns.
    grid->addWidget(line(box), 0, 0, 1, 2);
    auto *heading = whiteLabel(tr("Luminance"), box);
    QFont bold = box->font();
    bold.setWeight(75);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignBottom);
    grid->addWidget(heading, 1, 0, 1, 2);
    grid->addWidget(whiteLabel(tr("Target White Luminance:"), box), 2, 0);
    targetLuminanceLabel = whiteLabel(QString(), box);
    targetLuminanceLabel->setObjectName(QStringLiteral("targetLuminance"));
    grid->addWidget(targetLuminanceLabel, 2, 1);
    grid->addWidget(whiteLabel(tr("Measured White Luminance:"), box), 3, 0);
    // Shows three dashes until the first white reading sets a value.
    measuredLuminanceLabel = whiteLabel(QStringLiteral("---"), box);
    measuredLuminanceLabel->setObjectName(QStringLiteral("measuredLuminance"));
    grid->addWidget(measuredLuminanceLabel, 3, 1);
    grid->addWidget(line(box), 4, 0, 1, 2);
    return box;
}

void DisplayMeasurePreCalBrightnessView::showPage(PageAction pageAction)
{
    instructionLabel->setText(tr("Measurement in progress. Please wait...."));
    // Without a model the panel goes over monitor index -1 with the LCD image.
    showOverMeasuredMonitor(model ? model->getMonitorIndex() : -1,
        getMonitorImage(model ? model->getMonitorType() : LCD, true));
    if (!model)
        return;
    // onPageShown connects the listeners that startMeasure checks for, so this order matters;
    // startMeasure then blocks for the first patch wait.
    model->onPageShown(pageAction);
    model->startMeasure();
}

void DisplayMeasurePreCalBrightnessView::onDisplayColor(QColor color)
{
    showMeasurementColor(color);
}

void DisplayMeasurePreCalBrightnessView::onUpdateBrightnessIndicator(double indicator)
{
    monitorWindow->setQuality1D(indicator);
}

void DisplayMeasurePreCalBrightnessView::onEnableNextButton(bool enable)
{
    // The model emits this after every white reading, so this text is set again each time.
    instructionLabel->setText(
        tr("Adjust your display's brightness or backlight control until the measured luminance "
           "is as close as possible to the target.  If your display cannot be adjusted low "
           "enough, %1 will automatically match the target luminance when building the "
           "profile.  When you are finished making adjustments (or if your display does not "
           "have a brightness control), press \"Next\" to continue.")
            .arg(QStringLiteral("Tintoro")));
    luminanceBox->show();
    monitorWindow->update();
    Utilities::getInstance()->processAllEvents();
    monitorWindow->setNextEnable(enable);
}

void DisplayMeasurePreCalBrightnessView::onPreviousPageClicked()
{
    // Back only flags a stop; the page leaves once the reading in flight arrives.
    if (model)
        model->stopMeasurePatches(false);
}

void DisplayMeasurePreCalBrightnessView::onNextPageClicked()
{
    if (model)
        model->stopMeasurePatches(true);
}

void DisplayMeasurePreCalBrightnessView::onHidePage()
{
    hideFromMeasuredMonitor();
    // The box is hidden again, so on the next visit it appears only once a white reading is in.
    luminanceBox->hide();
}

void DisplayMeasurePreCalBrightnessView::onWindowClosed()
{
    // Unlike Back, this leaves at once and gives up the reading in flight.
    if (model)
        model->cancelMeasure();
}
