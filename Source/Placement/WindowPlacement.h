#pragma once

#include "XDesktop.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QRect>

class QScreen;
class QWidget;
class QWindow;

// Where the programs' windows stand on the desktop, in one place: which windows the program
// places itself, the part of each screen they go in (one believed work area, Qt's own included),
// and the frame a window manager puts round them. Every window the program places is fitted
// here when it is shown (after Qt placed it: a dialog over its window), when its window manager
// frames it, and when its screen or the room on it changes: made as small as it lets itself be
// where it is larger than that room (a message box by its text scrolling), and moved no further
// than it must to stand whole, frame and all, in the work area. The windows that place themselves
// (the tray's icon, menus and other popups, the splash, the patch windows, full-screen ones) are
// left where they are.
class WindowPlacement : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Sent to a placed window to fit it; one that fits itself in its own way (the main window,
    // made lower, its pages scrolling) accepts it, any other is fitted here.
    static const QEvent::Type FitEvent;

    // Watches every window of the application from now on; once, however often it is called.
    static void install();
    // The one place that decides: the windows a window manager frames and the program places,
    // shown neither full screen, maximised nor minimised.
    static bool places(const QWidget *window);
    // Fits the window to its screen now (see above).
    static void fit(QWidget *window);

    // The screen the window stands on: where its frame's middle is, among the screens it can
    // move to.
    static QScreen *screenOf(const QWidget *window);
    // Where windows are placed on the screen: the work area the desktop announces there where it
    // can be believed, else the screen less its panels, else the whole screen.
    static QRect areaOf(const QScreen *screen);
    // The frame round a placed window as it stands, or will once its manager framed it.
    static QRect frameOf(const QWidget *window);
    // The room a placed window's own contents have on the screen: its area less the frame.
    static QSize roomOn(const QWidget *window, const QScreen *screen);
    // Moves the window so that its frame's corner is at `corner`.
    static void moveFrameTo(QWidget *window, const QPoint &corner);
    // Moves a placed window no further than it must for its frame to stand inside the area of
    // that screen (its own where none is given).
    static void moveInside(QWidget *window, const QScreen *screen = nullptr);

    // The rules, in the X server's pixels. What leaves windows less than half of the screen
    // either way is no desktop's: an announced work area of that kind is not believed, nor is a
    // frame.
    static QRect believedArea(
        const QRect &announced, const QList<XDesktop::Panel> &panels, const QRect &screen);
    static QMargins believedFrame(const QMargins &frame, const QSize &screen);
    // Where a frame of that size and place stands nearest inside the area; where it is larger,
    // its top and left edges stay in sight: the title bar and the header.
    static QPoint inside(const QRect &frame, const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    explicit WindowPlacement(QObject *parent);
    void watchScreen(QScreen *screen);
    // Qt's own placement (menus, dialogs over their window) takes the believed work area too.
    void tellQt(QScreen *screen);
    void fitLater(QWidget *window);
};
