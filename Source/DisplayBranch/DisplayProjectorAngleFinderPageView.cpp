/*
 * Paints the full-screen image the instrument reads during projector aiming and turns the model's
 * signals into what is shown. The model sends the fill colour and the band to overlay; each change
 * repaints at once, and paintEvent draws the fill and at most one black band at the chosen edge.
 * When the aim is off or the white is not found, a grey screen with a message panel offers Try
 * Again, which restarts the pass, or Cancel, which goes back. When a pass ends, the page hides and
 * then moves on after success, or shows the fault and goes back.
 */
#include "DisplayProjectorAngleFinderPageView.h"

#include "MeasuringPageFaults.h"
#include "ScreenPatchesPainter.h"

#include <Utilities.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor MESSAGE_GREY(100, 100, 100);

// A row framed by 20 px and an empty widget on each side.
QHBoxLayout *framedRow(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(new QWidget(parent));
    return row;
}

// Ends a row begun by framedRow with its mirror image, so the content sits between equal margins.
void closeRow(QHBoxLayout *row, QWidget *parent)
{
    row->addWidget(new QWidget(parent));
    row->addSpacing(20);
}
} // namespace

DisplayProjectorAngleFinderPageView::DisplayProjectorAngleFinderPageView(
    BaseWizardPageModel *parentModel, DisplayProjectorAngleFinderPageModel *model,
    const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayProjectorAngleFinderPageView"));
    messagePanel = new QWidget(this);
    messagePanel->setObjectName(QStringLiteral("messagePanel"));
    auto *panelLayout = new QVBoxLayout(messagePanel);
    QHBoxLayout *textRow = framedRow(messagePanel);
    messageLabel = new QLabel(messagePanel);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    QPalette palette = messageLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    messageLabel->setPalette(palette);
    textRow->addWidget(messageLabel, 1);
    closeRow(textRow, messagePanel);
    panelLayout->addLayout(textRow);
    QHBoxLayout *buttonRow = framedRow(messagePanel);
    cancelButton = new QPushButton(tr("Cancel"), messagePanel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    tryAgainButton = new QPushButton(tr("Try Again"), messagePanel);
    tryAgainButton->setObjectName(QStringLiteral("tryAgainButton"));
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(tryAgainButton);
    closeRow(buttonRow, messagePanel);
    panelLayout->addLayout(buttonRow);
    // The stretch above and the 200 px below keep the message panel in the lower part of the page.
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(messagePanel);
    column->addSpacing(200);
    messagePanel->hide();

    connect(tryAgainButton, &QPushButton::clicked, this,
        &DisplayProjectorAngleFinderPageView::onStartProcessAgain);
    connect(cancelButton, &QPushButton::clicked, this,
        &DisplayProjectorAngleFinderPageView::cancelProcess);
    // Without a model the buttons still hide the view, but no model signal drives it.
    if (!model)
        return;
    using Model = DisplayProjectorAngleFinderPageModel;
    using View = DisplayProjectorAngleFinderPageView;
    connect(model, &Model::sgDisplayColor, this, &View::onDisplayColor);
    connect(model, &Model::sgMeasurementsDone, this, &View::onMeasurementDone);
    connect(model, &Model::sgShowNextBarState, this, &View::onNextBarState);
    connect(model, &Model::sgRelocateDevice, this, &View::onRelocateDevice);
    connect(model, &Model::sgWhitePatchFailed, this, &View::onWhitePatchFailed);
}

void DisplayProjectorAngleFinderPageView::showPage(PageAction pageAction)
{
    // The window is frameless, on top and full screen on the chosen monitor, so only the image the
    // instrument should read is visible.
    setWindowState(Qt::WindowFullScreen);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    monitorIndex = model ? model->getMonitorIndex() : -1;
    setWindowPosition(monitorIndex, false);
    // The screen size is cached for paintEvent, which places the bands by it rather than by the
    // widget's rect.
    const QRect screen = ScreenPatchesPainter::screenGeometry(monitorIndex);
    screenWidth = screen.width();
    screenHeight = screen.height();
    band = DisplayProjectorAngleFinderPageModel::Centered;
    messagePanel->hide();
    setVisible(true);
    // The model is told only once the window is on screen, so the first patch is measured on the
    // image this page shows.
    ScreenPatchesPainter::waitUntilOnScreen(this);
    if (!model)
        return;
    // onPageShown must come first: it connects the listeners the pass reports through, and its
    // instrument check may already have ended the page.
    model->onPageShown(pageAction);
    model->startChartMeasurement();
}

void DisplayProjectorAngleFinderPageView::repaintNow()
{
    // On the projector before the instrument reads it.
    repaint();
    Utilities::getInstance()->processAllEvents();
}

void DisplayProjectorAngleFinderPageView::onDisplayColor(QColor color)
{
    fillColor = color;
    repaintNow();
}

void DisplayProjectorAngleFinderPageView::onNextBarState(Position position)
{
    band = position;
    repaintNow();
}

QString DisplayProjectorAngleFinderPageView::getErrorString(Position position)
{
    const QString second = tr("Align Tintoro until the optics are pointing at the center of the "
                              "projected image and then try again.");
    switch (position) {
    case DisplayProjectorAngleFinderPageModel::Right:
        // The second sentence holds no %1, so arg fills in only the direction in the first.
        return (tr("Tintoro is pointing too far %1.  <br>") + second).arg(tr("right"));
    case DisplayProjectorAngleFinderPageModel::Left:
        return (tr("Tintoro is pointing too far %1.  <br>") + second).arg(tr("left"));
    case DisplayProjectorAngleFinderPageModel::Low:
        return (tr("The Tintoro is pointing too %1.  <br>") + second).arg(tr("low"));
    // High and Centered both land here and read as too high.
    default:
        return (tr("The Tintoro is pointing too %1.  <br>") + second).arg(tr("high"));
    }
}

void DisplayProjectorAngleFinderPageView::showMessage(const QString &text)
{
    // Grey replaces the white so the message stands on a plain background; it is painted before
    // the text is set.
    fillColor = MESSAGE_GREY;
    repaintNow();
    messageLabel->setText(text);
    messagePanel->show();
}

void DisplayProjectorAngleFinderPageView::onRelocateDevice(Position position)
{
    // No band is drawn under the message.
    band = DisplayProjectorAngleFinderPageModel::Centered;
    showMessage(getErrorString(position));
}

void DisplayProjectorAngleFinderPageView::onWhitePatchFailed()
{
    showMessage(tr("Tintoro could not detect the projected image. <br>Align Tintoro so that the "
                   "optics are pointing at the center of the projected image and then try "
                   "again."));
}

void DisplayProjectorAngleFinderPageView::onMeasurementDone(bool success)
{
    // The page is hidden first in both cases, so the band image is gone before the next page or
    // the fault message appears.
    hide();
    if (!model)
        return;
    if (success) {
        model->onNextPageClicked();
        return;
    }
    // Answered before the wizard goes back, so the page before does not start measuring
    // under the box.
    showFaultMessage(MeasuringPageFaults::message(
        MeasuringPageFaults::Fault(model->fault()), tr("the projector aiming")));
    model->onPreviousPageClicked();
}

void DisplayProjectorAngleFinderPageView::onWindowClosed()
{
    cancelProcess();
}

void DisplayProjectorAngleFinderPageView::onStartProcessAgain()
{
    messagePanel->hide();
    if (model)
        model->startChartMeasurement();
}

void DisplayProjectorAngleFinderPageView::cancelProcess()
{
    hide();
    if (model)
        model->onPreviousPageClicked();
}

void DisplayProjectorAngleFinderPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Until the first colour arrives fillColor is invalid, and the window colour is used instead.
    painter.fillRect(rect(), fillColor.isValid() ? fillColor : palette().color(QPalette::Window));
    QRect bandRect;
    const int w = screenWidth;
    const int h = screenHeight;
    switch (band) {
    case DisplayProjectorAngleFinderPageModel::High:
        // With a 1920 × 1080 screen and BAND_DEPTH 80, High covers (0,0)–(1919,79) and Right
        // covers (1840,0)–(1919,1079). QRect's corners are inclusive, hence the minus one.
        bandRect = QRect(QPoint(0, 0), QPoint(w - 1, BAND_DEPTH - 1));
        break;
    case DisplayProjectorAngleFinderPageModel::Right:
        bandRect = QRect(QPoint(w - BAND_DEPTH, 0), QPoint(w - 1, h - 1));
        break;
    case DisplayProjectorAngleFinderPageModel::Low:
        bandRect = QRect(QPoint(0, h - BAND_DEPTH), QPoint(w - 1, h - 1));
        break;
    case DisplayProjectorAngleFinderPageModel::Left:
        bandRect = QRect(QPoint(0, 0), QPoint(BAND_DEPTH - 1, h - 1));
        break;
    // Centered paints the fill alone.
    default:
        return;
    }
    painter.fillRect(bandRect, Qt::black);
}
