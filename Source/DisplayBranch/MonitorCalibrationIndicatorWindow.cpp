/*
 * A panel kept on top and pinned to the top-left corner, which guides the user while the monitor
 * is adjusted by hand. It shows a title, a picture, a task picture, two quality indicators, a
 * progress bar and Back and Next buttons. Texts and pictures reach their labels only through the
 * class's own signals, so setTitle, setImage and setTask just emit. Each change that shows, hides
 * or adds a part refits the panel to its contents, pins it again and pumps events. The button row
 * is built without a parent and joins the column when the panel is shown; its clicks leave as
 * sgPreviousPageClicked and sgNextPageClicked.
 */
#include "MonitorCalibrationIndicatorWindow.h"

#include "QualityIndicatorRGB.h"
#include "QualityIndicatorV.h"

#include <LookResources.h>
#include <Utilities.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QFrame *line(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(4); // a horizontal line
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    // The separator sets its own grey Light colour and a transparent background, instead of the
    // panel's orange and black.
    palette.setColor(QPalette::Light, Qt::gray);
    frame->setPalette(palette);
    return frame;
}

// Both pictures go into one icon through the same pixmap, so the icon size is taken from the
// disabled picture, the last one loaded.
void loadIcon(QPushButton *button, const QString &enabled, const QString &disabled)
{
    QIcon icon;
    QPixmap pixmap;
    LookResources::loadImagePixmapFromFile(pixmap, enabled);
    icon.addPixmap(pixmap, QIcon::Normal);
    LookResources::loadImagePixmapFromFile(pixmap, disabled);
    icon.addPixmap(pixmap, QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(pixmap.size());
}

// Every visible change in the panel ends here, handing control to the program's event processing
// before returning to the caller.
void pumpDeviceEvents()
{
    Utilities::getInstance()->processAllEvents();
}
} // namespace

MonitorCalibrationIndicatorWindow::MonitorCalibrationIndicatorWindow(
    BaseWizardPageModel *pageModel, QWidget *parent)
    : QFrame(parent, Qt::WindowStaysOnTopHint)
    , pageModel(pageModel)
{
    setObjectName(QStringLiteral("MonitorCalibrationIndicatorWindow"));
    setAutoFillBackground(true);
    setMinimumWidth(PANEL_WIDTH);
    QPalette panelPalette = palette();
    panelPalette.setColor(QPalette::All, QPalette::Window, Qt::black);
    panelPalette.setColor(QPalette::All, QPalette::Light, QColor(254, 157, 1));
    setPalette(panelPalette);
    setFrameStyle(QFrame::Box);

    auto *outer = new QHBoxLayout(this);
    // Equal stretches on both sides keep the column centred when the panel is wider than the
    // column needs.
    outer->addStretch(100);
    column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column);
    outer->addStretch(100);

    progressBar = new QProgressBar(this);
    // The range is 0 to 100 until setProgressValue sets a real one, and the bar starts hidden.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->resize(200, 20);
    progressBar->setTextVisible(false);
    progressBar->setMinimumWidth(280);
    progressBar->setMaximumWidth(1200);

    auto *titleLabel = new QLabel(tr("Title"), this);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    titleLabel->setWordWrap(true);
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    titleLabel->setPalette(titlePalette);
    auto *imageLabel = new QLabel(tr("Image"), this);
    imageLabel->setObjectName(QStringLiteral("panelImage"));
    auto *taskLabel = new QLabel(tr("Task"), this);
    taskLabel->setObjectName(QStringLiteral("panelTask"));
    indicator1D = new QualityIndicatorV(this);
    indicator1D->setObjectName(QStringLiteral("qualityIndicator"));
    indicatorRGB = new QualityIndicatorRGB(this);
    indicatorRGB->setObjectName(QStringLiteral("qualityIndicatorRGB"));

    column->addWidget(titleLabel);
    column->addSpacing(8);
    column->addWidget(imageLabel);
    column->addSpacing(8);
    column->addWidget(line(this));
    column->addWidget(taskLabel);
    column->addWidget(line(this));
    column->addSpacing(8);
    column->addWidget(indicator1D);
    column->addWidget(indicatorRGB);
    column->addSpacing(8);
    column->addWidget(progressBar);

    // With the default connection, a signal emitted on the panel's own thread sets the label at
    // once, while one emitted on another thread is queued to the panel's thread.
    connect(this, &MonitorCalibrationIndicatorWindow::setTitleSignal, titleLabel, &QLabel::setText);
    connect(
        this, &MonitorCalibrationIndicatorWindow::setImageSignal, imageLabel, &QLabel::setPixmap);
    connect(this, &MonitorCalibrationIndicatorWindow::setTaskSignal, taskLabel, &QLabel::setPixmap);

    // The panel starts with the progress bar and both indicators hidden; the two show calls also
    // fit and pin it, and the button row is built but not yet placed.
    progressBar->hide();
    showQuality1D(false);
    showQuality3D(false);
    initWizardButtons();
}

MonitorCalibrationIndicatorWindow::~MonitorCalibrationIndicatorWindow()
{
    // A panel never shown has not taken its button row.
    if (buttonRow && !buttonRow->parent())
        delete buttonRow;
}

void MonitorCalibrationIndicatorWindow::initWizardButtons()
{
    // A second call finds the row already built and returns, so the buttons and their connections
    // exist only once.
    if (buttonRow)
        return;
    // Without a parent until the panel is shown; the panel's column then takes it.
    buttonRow = new QWidget;
    buttonRow->setObjectName(QStringLiteral("panelButtonRow"));
    btnNext = new QPushButton(tr("Next"), buttonRow);
    btnNext->setObjectName(QStringLiteral("btnPanelNext"));
    // Right-to-left puts the Next button's icon after its text, pointing onwards.
    btnNext->setLayoutDirection(Qt::RightToLeft);
    btnNext->setDefault(true);
    btnBack = new QPushButton(tr("Back"), buttonRow);
    btnBack->setObjectName(QStringLiteral("btnPanelBack"));
    loadIcon(btnNext, QStringLiteral("IconNextEnabled"), QStringLiteral("IconNextDisabled"));
    loadIcon(btnBack, QStringLiteral("IconBackEnabled"), QStringLiteral("IconBackDisabled"));
    auto *row = new QHBoxLayout(buttonRow);
    row->addWidget(btnBack);
    row->addWidget(btnNext);
    connect(btnBack, &QPushButton::clicked, this,
        &MonitorCalibrationIndicatorWindow::sgPreviousPageClicked);
    connect(btnNext, &QPushButton::clicked, this,
        &MonitorCalibrationIndicatorWindow::sgNextPageClicked);
}

void MonitorCalibrationIndicatorWindow::setTitle(const QString &title)
{
    emit setTitleSignal(title);
}

void MonitorCalibrationIndicatorWindow::setImage(const QPixmap &image)
{
    emit setImageSignal(image);
}

void MonitorCalibrationIndicatorWindow::setTask(const QPixmap &task)
{
    emit setTaskSignal(task);
}

void MonitorCalibrationIndicatorWindow::fitToContents()
{
    // The panel's own width, or what its widest row needs when the desktop's fonts are larger;
    // its wrapped texts decide the height at that width. On a screen too short for that height
    // the panel widens, up to half the screen, so that the texts wrap into fewer lines.
    QSize size = LookResources::contentsSize(this, PANEL_WIDTH);
    if (const QScreen *shownOn = screen()) {
        const QSize room = shownOn->geometry().size();
        // On a 1920x1080 screen the loop stops once the width plus one step would pass 960, even
        // if the texts are still taller than 1080.
        while (size.height() > room.height() && size.width() + WIDEN_STEP <= room.width() / 2)
            size = LookResources::contentsSize(this, size.width() + WIDEN_STEP);
    }
    // A fixed size means the panel changes size only when this method runs again.
    setFixedSize(size);
}

void MonitorCalibrationIndicatorWindow::pin()
{
    // pin goes through the overridden move, which ignores the position passed in and puts the
    // panel at 0,0; calling it after each resize keeps the top-left corner there.
    move(pos());
}

void MonitorCalibrationIndicatorWindow::setQuality1D(double level)
{
    indicator1D->setQualityLevel(level);
    showQuality1D(true);
}

void MonitorCalibrationIndicatorWindow::showQuality1D(bool show)
{
    if (show) {
        indicator1D->setVisible(true);
        indicator1D->adjustSize();
        indicator1D->update();
        fitToContents();
        // Only the first showing of the 1D indicator pins the panel; later showings just refit it.
        if (!positioned) {
            pin();
            positioned = true;
        }
    } else {
        // Hiding always refits and pins, because the panel shrinks.
        indicator1D->hide();
        fitToContents();
        pin();
    }
    pumpDeviceEvents();
}

void MonitorCalibrationIndicatorWindow::setQuality3D(double red, double green, double blue)
{
    // All three channels are set before the indicator is shown, so it appears with the new levels.
    indicatorRGB->setQualityLevelR(red);
    indicatorRGB->setQualityLevelG(green);
    indicatorRGB->setQualityLevelB(blue);
    showQuality3D(true);
}

void MonitorCalibrationIndicatorWindow::showQuality3D(bool show)
{
    if (show)
        indicatorRGB->setVisible(true);
    else
        indicatorRGB->hide();
    fitToContents();
    pin();
    pumpDeviceEvents();
}

void MonitorCalibrationIndicatorWindow::setProgressValue(unsigned long value, unsigned long maximum)
{
    // Qt shows a busy indicator instead of a level when both the maximum and the value are 0.
    progressBar->setRange(0, int(maximum));
    progressBar->setValue(int(value));
}

void MonitorCalibrationIndicatorWindow::showProgressBar(bool show)
{
    progressBar->setVisible(show);
}

void MonitorCalibrationIndicatorWindow::setNextEnable(bool enable)
{
    btnNext->setEnabled(enable);
}

void MonitorCalibrationIndicatorWindow::setBackEnable(bool enable)
{
    btnBack->setEnabled(enable);
}

void MonitorCalibrationIndicatorWindow::addWidget(QWidget *widget)
{
    // A widget added here goes to the bottom of the column, after the progress bar; the panel then
    // refits, pins, repaints and pumps events.
    column->addWidget(widget);
    fitToContents();
    pin();
    update();
    pumpDeviceEvents();
}

// Both overloads hide QFrame::move, which is not virtual: calls made through this class land at
// 0,0, while a call through a QWidget pointer still moves the panel.
void MonitorCalibrationIndicatorWindow::move(const QPoint &)
{
    QFrame::move(0, 0);
}

void MonitorCalibrationIndicatorWindow::move(int, int)
{
    QFrame::move(0, 0);
}

// Mouse presses and moves are ignored here, so the panel does not follow a drag.
void MonitorCalibrationIndicatorWindow::mousePressEvent(QMouseEvent *) { }

void MonitorCalibrationIndicatorWindow::mouseMoveEvent(QMouseEvent *) { }

void MonitorCalibrationIndicatorWindow::enterEvent(QEvent *)
{
    setCursor(Qt::SizeAllCursor);
}

void MonitorCalibrationIndicatorWindow::showEvent(QShowEvent *event)
{
    // The button row is added at the bottom of the column each time the panel is shown, and the
    // panel is fitted before QFrame handles the show.
    addWidget(buttonRow);
    buttonRow->setVisible(true);
    fitToContents();
    QFrame::showEvent(event);
}

bool MonitorCalibrationIndicatorWindow::event(QEvent *event)
{
    // QFrame handles the event first; on a layout request the panel then fits and pins, whatever
    // QFrame returned.
    const bool handled = QFrame::event(event);
    // A text that grew or a widget that appeared: the panel grows with it and stays pinned.
    if (event->type() == QEvent::LayoutRequest) {
        fitToContents();
        pin();
    }
    return handled;
}
