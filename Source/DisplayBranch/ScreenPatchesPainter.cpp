#include "ScreenPatchesPainter.h"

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

QRect ScreenPatchesPainter::screenGeometry(int monitorIndex)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (monitorIndex >= 0 && monitorIndex < screens.size())
        return screens.at(monitorIndex)->geometry();
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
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
