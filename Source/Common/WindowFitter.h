#pragma once

#include <QObject>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowFitter(QObject *parent);
};
