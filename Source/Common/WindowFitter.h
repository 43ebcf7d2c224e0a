#pragma once

#include <QObject>
#include <QRect>

class QScreen;
class QWidget;

// Keeps each window of the program whole on the screen it opens on, whatever the desktop's
// resolution made of its size: when a window is shown, one larger than the screen's available
// area is made as small as it lets itself be, and one that would stand partly off the screen is
// moved onto it. Windows that fill their screen, popups and the splash screen are left alone.
class WindowFitter : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the application from now on; once, however often it is called.
    static void install();
    // Fits the window to its screen now.
    static void fit(QWidget *window);
    // The screen the window stands on: where its middle is, among the screens it can move to.
    static QScreen *screenOf(const QWidget *window);
    // Where windows are placed on the screen: its available area, where that can be believed,
    // else the whole screen.
    static QRect areaOf(const QScreen *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowFitter(QObject *parent);
};
