#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

class Logger;
class QScreen;
class QWidget;

// Fills a view on the measured monitor with the current measurement colour. One per display
// branch, shared by every view that shows colours on that monitor.
class ScreenPatchesPainter : public QObject
{
    Q_OBJECT
public:
    explicit ScreenPatchesPainter(Logger *logger, QObject *parent = nullptr);

    void startPainting(bool painting);
    bool isPainting() const { return _painting; }
    // Called from a view's paintEvent; does nothing while painting is off.
    void paintOnScreen(QWidget *widget, const QColor &color, int monitorIndex);

    // The screen the display of that index is shown on, or nullptr when it is on none.
    static QScreen *screenOf(int monitorIndex);
    // The whole screen of that display index; the primary screen for a display on no screen.
    static QRect screenGeometry(int monitorIndex);
    // Puts the window over the whole screen of that display (on the primary screen for a
    // display on no screen), on that screen even where screens overlap in coordinates.
    static void placeOnScreen(QWidget *window, int monitorIndex);
    // Waits (a bounded time) until the window system shows the widget's window: what is
    // painted into a window not yet mapped never reaches the screen.
    static void waitUntilOnScreen(QWidget *widget);

private:
    Logger *_logger;
    bool _painting = false;
};
