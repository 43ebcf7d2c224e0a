#include "ScreenPatchesPainter.h"

#include "DisplayScreens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {
// How long a newly shown window may take to reach the screen.
const int EXPOSE_TIMEOUT_MS = 2000;
} // namespace

#include <QWidget>

ScreenPatchesPainter::ScreenPatchesPainter(Logger *logger, QObject *parent)
    : QObject(parent)
    , _logger(logger)
{ }

void ScreenPatchesPainter::startPainting(bool painting)
{
    _painting = painting;
}

void ScreenPatchesPainter::paintOnScreen(QWidget *widget, const QColor &color, int)
{
    if (!_painting || !widget)
        return;
    // Windows here are redrawn by the window system on a change of the screen's profile; no
    // window property is needed for it.
    QPainter painter(widget);
    painter.fillRect(QRect(0, 0, widget->width(), widget->height()), color);
}

QScreen *ScreenPatchesPainter::screenOf(int monitorIndex)
{
    return DisplayScreens::screenOfDisplay(monitorIndex);
}

QRect ScreenPatchesPainter::screenGeometry(int monitorIndex)
{
    QScreen *screen = screenOf(monitorIndex);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void ScreenPatchesPainter::placeOnScreen(QWidget *window, int monitorIndex)
{
    if (!window)
        return;
    QScreen *screen = screenOf(monitorIndex);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (window->isWindow()) {
        // Screens of their own X screen all start at 0,0: the position alone cannot pick one.
        window->createWinId();
        if (QWindow *handle = window->windowHandle())
            handle->setScreen(screen);
    }
    window->setGeometry(screen->geometry());
}

void ScreenPatchesPainter::waitUntilOnScreen(QWidget *widget)
{
    QWindow *window = widget ? widget->windowHandle() : nullptr;
    if (!window)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!window->isExposed() && elapsed.elapsed() < EXPOSE_TIMEOUT_MS)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}
