/*
 * Puts pages on the measured monitor as full-screen, stay-on-top windows over a full-screen
 * backdrop, with an optional indicator panel at that screen's top-left. showOverMeasuredMonitor
 * sets the flags, places page, backdrop and panel on the chosen screen, shows them and waits until
 * the page is on screen. hideFromMeasuredMonitor stops patch painting and takes them down again.
 * Colours for the instrument are stored in currentColor, which paintEvent hands to the patch
 * painter together with the screen index. A close from the window system is turned into a press of
 * the panel's Back button.
 */
#include "BasePreCalPageView.h"

#include "MeasuringPageFaults.h"
#include "MonitorCalibrationIndicatorWindow.h"
#include "ScreenPatchesPainter.h"

#include <LookResources.h>
#include <PathHandler.h>
#include <QtWrapper.h>
#include <Utilities.h>
#include <WindowPositionModel.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QTextOption>

BasePreCalPageView::BasePreCalPageView(const BaseWizardPageComponentAreas &areas)
    : BaseViewWidget(areas)
{ }

void BasePreCalPageView::setVisible(bool visible)
{
    if (visible && _areas.fullScreenWindow) {
        // setWindowFlags hides the widget, so show() has to come after it, and the flags it sets
        // replace all earlier ones.
        _areas.fullScreenWindow->setWindowState(Qt::WindowFullScreen);
        _areas.fullScreenWindow->setWindowFlags(Qt::FramelessWindowHint);
        _areas.fullScreenWindow->show();
    }
    BaseViewWidget::setVisible(visible);
    // Over the backdrop: made again for its new flags, the backdrop would otherwise stand above
    // a page made before it, and the instrument read the backdrop.
    if (visible && isWindow())
        raise();
    // The backdrop goes with the page: what comes next (a box, the wizard) is not hidden by it.
    if (!visible && _areas.fullScreenWindow)
        _areas.fullScreenWindow->hide();
}

void BasePreCalPageView::hideEvent(QHideEvent *event)
{
    // Leaving full screen on hide means each later show starts from a normal state, and showPage
    // and showOverMeasuredMonitor set full screen again.
    setWindowState(Qt::WindowNoState);
    QWidget::hideEvent(event);
}

void BasePreCalPageView::closeEvent(QCloseEvent *event)
{
    // The close is always refused. Only a close while the page is visible is passed on as the user
    // leaving, so a close on a hidden page does nothing.
    event->ignore();
    if (isVisible())
        onWindowClosed();
}

void BasePreCalPageView::onWindowClosed()
{
    // With no panel, or with Back missing or disabled, the close is dropped and the page stays.
    if (monitorWindow && monitorWindow->backButton() && monitorWindow->backButton()->isEnabled())
        monitorWindow->backButton()->click();
}

void BasePreCalPageView::showPage(PageAction)
{
    // setWindowFlags replaces every earlier flag and hides the window, so the caller must show the
    // page afterwards.
    setWindowState(Qt::WindowFullScreen);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
}

void BasePreCalPageView::setWindowPosition(int screenIndex, bool movePanel)
{
    // Page and backdrop go on the same screen, so the backdrop covers exactly the screen behind
    // the page.
    ScreenPatchesPainter::placeOnScreen(this, screenIndex);
    ScreenPatchesPainter::placeOnScreen(_areas.fullScreenWindow, screenIndex);
    // Raised after both have moved, so the page stays above the backdrop.
    raise();
    if (!movePanel || !monitorWindow)
        return;
    // The position model takes a place in Qt's screen list, whose order depends on the screen
    // the program started on: the display's own screen is looked up first.
    const int listed
        = QGuiApplication::screens().indexOf(ScreenPatchesPainter::screenOf(screenIndex));
    // indexOf gives -1 when the screen is not in Qt's list, and that value is passed on as it is.
    QtWrapper qtWrapper;
    WindowPositionModel(qtWrapper).setTopLeftPositionFromScreenIndex(monitorWindow, listed);
}

QPixmap BasePreCalPageView::setCurrentTask(const QString &text)
{
    // Each call loads a fresh field and draws on it, so no earlier text shows through. A missing
    // image comes back null, and empty text returns the bare field.
    QPixmap field(PathHandler::getFile("IMAGES", QStringLiteral("Orange_Field2.png")));
    if (field.isNull() || text.isEmpty())
        return field;
    QPainter painter(&field);
    painter.setPen(QColor(254, 157, 1, 255));
    QFont font = painter.font();
    font.setPointSize(11);
    painter.setFont(font);
    // Inset as far from the field's sides as from its top, so the title does not touch its edge.
    const qreal inset = 8;
    // For a field of 200 x 40 pixels, the text box is (8, 8, 184, 32): 8 pixels in from the left,
    // the right and the top, and reaching the bottom edge.
    painter.drawText(QRectF(inset, inset, field.width() - 2 * inset, field.height() - inset), text,
        QTextOption());
    return field;
}

QPixmap BasePreCalPageView::getMonitorImage(MonitorType monitorType, bool tessomIsLaptop)
{
    QString name;
    // Only CRT, LCD and laptop kinds get a name. LCD_TESSOM2 gets the laptop picture only with
    // tessomIsLaptop, and any kind left without a name returns a null pixmap.
    switch (monitorType) {
    case CRT:
        name = QStringLiteral("CRT_Monitor");
        break;
    case LCD:
    case LCD_MARSK:
        name = QStringLiteral("LCD_Monitor");
        break;
    case LAPTOP:
    case LAPTOP_MARSK:
        name = QStringLiteral("Laptop");
        break;
    case LCD_TESSOM2:
        if (tessomIsLaptop)
            name = QStringLiteral("Laptop");
        break;
    default:
        break;
    }
    QPixmap picture;
    if (!name.isEmpty())
        LookResources::loadImagePixmapFromFile(picture, name);
    return picture;
}

void BasePreCalPageView::showMeasurementColor(const QColor &color)
{
    // Stored first because paintEvent reads it.
    currentColor = color;
    if (patchPainter)
        patchPainter->startPainting(true);
    // repaint() paints at once rather than queueing as update() would, so the colour is drawn
    // before the events are run.
    repaint();
    Utilities::getInstance()->processAllEvents();
}

void BasePreCalPageView::paintEvent(QPaintEvent *)
{
    // Without a painter the page shows only its auto-filled background.
    if (patchPainter)
        patchPainter->paintOnScreen(this, currentColor, monitorIndex);
}

void BasePreCalPageView::showOverMeasuredMonitor(int screenIndex, const QPixmap &monitorImage)
{
    // The flags are set before the page is placed and shown, because setWindowFlags hides the
    // window.
    setWindowState(Qt::WindowFullScreen);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    // Kept for paintEvent, which paints for this screen.
    monitorIndex = screenIndex;
    setWindowPosition(monitorIndex, true);
    if (monitorWindow) {
        monitorWindow->setImage(monitorImage);
        monitorWindow->setNextEnable(false);
    }
    // The page is shown and activated before the panel, so the panel ends up as the active window.
    setVisible(true);
    if (monitorWindow)
        monitorWindow->show();
    activateWindow();
    if (monitorWindow)
        monitorWindow->activateWindow();
    ScreenPatchesPainter::waitUntilOnScreen(this);
}

void BasePreCalPageView::showFaultMessage(const QString &text)
{
    // Only a page that is still visible is taken off the monitor first.
    if (isVisible())
        hideFromMeasuredMonitor();
    MeasuringPageFaults::showMessage(text, _areas.launcherView);
}

void BasePreCalPageView::hideFromMeasuredMonitor()
{
    // Patch painting is switched off, the reverse of showMeasurementColor turning it on.
    if (patchPainter)
        patchPainter->startPainting(false);
    setVisible(false);
    if (monitorWindow)
        monitorWindow->close();
}
