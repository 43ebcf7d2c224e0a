#include "DisplayMeasurePatchesView.h"

#include "DisplayMeasurePatchesModel.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "ScreenPatchesPainter.h"

#include <Utilities.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

DisplayMeasurePatchesView::DisplayMeasurePatchesView(BaseWizardPageModel *parentModel,
    DisplayMeasurePatchesModel *model, ScreenPatchesPainter *painter,
    const BaseWizardPageComponentAreas &areas)
    : QWidget(nullptr)
    , model(model)
    , parentModel(parentModel)
    , mainWindow(areas.launcherView)
    , painter(painter)
    , sleeper(&Utilities::XSysSleep)
{
    setObjectName(QStringLiteral("DisplayMeasurePatchesView"));
    initUI();
    connect(cancelButton, &QPushButton::clicked, this, &DisplayMeasurePatchesView::cancelProcess);
    connect(cursorTimer, &QTimer::timeout, this, &DisplayMeasurePatchesView::hideCursor);
    if (model) {
        connect(model, &DisplayMeasurePatchesModel::sgDisplayColor, this,
            &DisplayMeasurePatchesView::onDisplayColor);
        connect(model, &DisplayMeasurePatchesModel::sgStatusMessage, this,
            &DisplayMeasurePatchesView::onStatusMessage);
        connect(model, &DisplayMeasurePatchesModel::sgMeasurementsDone, this,
            &DisplayMeasurePatchesView::onMeasurementDone);
        connect(model, &DisplayMeasurePatchesModel::sgGoBack, this,
            &DisplayMeasurePatchesView::OnPreviousPage);
    }
}

DisplayMeasurePatchesView::~DisplayMeasurePatchesView()
{
    cursorTimer->stop();
    showArrowCursor();
}

void DisplayMeasurePatchesView::setSleeper(const Sleeper &newSleeper)
{
    sleeper = newSleeper ? newSleeper : Sleeper(&Utilities::XSysSleep);
}

void DisplayMeasurePatchesView::setCursorHideInterval(int milliseconds)
{
    cursorHideMs = milliseconds;
}

void DisplayMeasurePatchesView::initUI()
{
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(20);
    row->addWidget(new QWidget(this), 1);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(cancelButton);
    row->addSpacerItem(new QSpacerItem(50, 5, QSizePolicy::Fixed, QSizePolicy::Fixed));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // The patches run from black to white: the time left stands on a plate of its own, light
    // text on dark, so that it reads on every one of them.
    QPalette plate = statusLabel->palette();
    plate.setColor(QPalette::Window, QColor(32, 32, 32));
    plate.setColor(QPalette::WindowText, Qt::white);
    statusLabel->setPalette(plate);
    statusLabel->setAutoFillBackground(true);
    statusLabel->setMargin(6);
    // Measured in the font the style gives it, not the default one.
    statusLabel->ensurePolished();
    // Room for the longest time-left text, so the line does not jump as it changes.
    statusLabel->setMinimumWidth(statusLabel->fontMetrics().horizontalAdvance(
                                     tr("Approximately %1 minutes remaining...").arg(5))
        + 2 * statusLabel->margin() + 10);
    row->addWidget(statusLabel);
    row->addSpacing(20);
    column->addLayout(row);
    column->addSpacing(10);
    cursorTimer = new QTimer(this);
    cursorTimer->setSingleShot(true);
}

void DisplayMeasurePatchesView::showPage(PageAction pageAction)
{
    cancelButton->setText(tr("Cancel"));
    cancelButton->setEnabled(true);
    setWindowState(Qt::WindowFullScreen);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    monitorIndex = model ? model->getMonitorIndex() : -1;
    ScreenPatchesPainter::placeOnScreen(this, monitorIndex);
    setMouseTracking(true);
    seriesEnded = false;
    show();
    ScreenPatchesPainter::waitUntilOnScreen(this);
    hideCursor();
    if (!model)
        return;
    model->onPageShown(pageAction);
    model->startMeasure();
}

void DisplayMeasurePatchesView::onDisplayColor(QColor newColor)
{
    color = newColor;
    if (painter)
        painter->startPainting(true);
    // Painted and flushed to the screen now: the reading that follows must see this colour.
    repaint();
    Utilities::getInstance()->processAllEvents();
    sleeper(PATCH_WAIT_MS);
}

void DisplayMeasurePatchesView::paintEvent(QPaintEvent *)
{
    if (painter)
        painter->paintOnScreen(this, color, monitorIndex);
}

void DisplayMeasurePatchesView::onStatusMessage(const QString &text)
{
    statusLabel->setText(text);
}

void DisplayMeasurePatchesView::mouseMoveEvent(QMouseEvent *event)
{
    cursorTimer->stop();
    showArrowCursor();
    cursorTimer->start(cursorHideMs);
    QWidget::mouseMoveEvent(event);
}

void DisplayMeasurePatchesView::hideCursor()
{
    setCursor(Qt::BlankCursor);
}

void DisplayMeasurePatchesView::showArrowCursor()
{
    setCursor(Qt::ArrowCursor);
}

void DisplayMeasurePatchesView::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (seriesEnded)
        return;
    if (model)
        model->abandonSeries();
    OnPreviousPage();
}

void DisplayMeasurePatchesView::cancelProcess()
{
    if (model)
        model->stopMeasurePatches();
    statusLabel->clear();
    cancelButton->setText(tr("Canceling...."));
    cancelButton->setEnabled(false);
    cursorTimer->stop();
    showArrowCursor();
}

void DisplayMeasurePatchesView::onMeasurementDone(bool success)
{
    // The series ends once: what the instrument or the measurer still report while the error
    // box is open must not leave the page a second time.
    if (seriesEnded)
        return;
    seriesEnded = true;
    if (painter)
        painter->startPainting(false);
    hide();
    statusLabel->clear();
    if (success) {
        if (model)
            model->onNextPageClicked();
        cursorTimer->stop();
        showArrowCursor();
        return;
    }
    cancelProcess();
    const auto fault = MeasuringPageFaults::Fault(model ? model->fault() : 0);
    QString text = MeasuringPageFaults::message(fault, tr("the patch series"));
    if (text.isEmpty())
        text = model && model->deviceOnScreen()
            ? tr("Tintoro detected an error in measurements.")
            : tr("Tintoro could not detect the display. Check that the device is on the screen "
                 "correctly.");
    // Back first: the box stands over the page the user goes back to, with its text and
    // buttons, not over an empty main window.
    if (model)
        model->onPreviousPageClicked();
    QMessageBox box(QMessageBox::Critical, tr("Application Error"), text, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("measurementErrorBox"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // Without parent, but where the user looks: on the main window's screen.
    MeasuringPageSupport::execOnScreenOf(box, mainWindow);
}

void DisplayMeasurePatchesView::OnPreviousPage()
{
    if (seriesEnded)
        return;
    seriesEnded = true;
    if (painter)
        painter->startPainting(false);
    statusLabel->clear();
    hide();
    cursorTimer->stop();
    showArrowCursor();
    if (model)
        model->onPreviousPageClicked();
}
