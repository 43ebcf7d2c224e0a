#include "DisplayMeasurePatchesView.h"

#include "DisplayMeasurePatchesModel.h"
#include "ScreenPatchesPainter.h"

#include <Utilities.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

DisplayMeasurePatchesView::DisplayMeasurePatchesView(BaseWizardPageModel *parentModel,
    DisplayMeasurePatchesModel *model, ScreenPatchesPainter *painter,
    const BaseWizardPageComponentAreas &)
    : QWidget(nullptr)
    , model(model)
    , parentModel(parentModel)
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
    // Room for the longest time-left text, so the line does not jump as it changes.
    statusLabel->setMinimumWidth(statusLabel->fontMetrics().horizontalAdvance(
                                     tr("Approximately %1 minutes remaining...").arg(5))
        + 10);
    row->addWidget(statusLabel);
    row->addSpacing(20);
    column->addLayout(row);
    column->addSpacing(10);
    cursorTimer = new QTimer(this);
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
    show();
    ScreenPatchesPainter::waitUntilOnScreen(this);
    QTimer::singleShot(1, this, &DisplayMeasurePatchesView::hideCursor);
    cursorTimer->start();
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
    if (!isVisible())
        return;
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
    const QString text = model && model->deviceOnScreen()
        ? tr("Tintoro detected an error in measurements.")
        : tr("Tintoro could not detect the display. Check that the device is on the screen "
             "correctly.");
    QMessageBox box(QMessageBox::Critical, tr("Application Error"), text, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("measurementErrorBox"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
    if (model)
        model->onPreviousPageClicked();
}

void DisplayMeasurePatchesView::OnPreviousPage()
{
    if (!isVisible())
        return;
    if (painter)
        painter->startPainting(false);
    statusLabel->clear();
    hide();
    cursorTimer->stop();
    showArrowCursor();
    if (model)
        model->onPreviousPageClicked();
}
