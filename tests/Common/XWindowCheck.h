#pragma once

// What the X server itself says of a window: the X screen it is on and its place there, whether
// it is mapped, the title a window manager would show, and the picture the server holds for that
// window alone. Grabs of the root window show dialogs and menus black on the test server, so a
// window is only ever judged by a grab of its own.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace XWindowCheck {

struct WindowState
{
    bool known = false; // the server knows the window
    int screen = -1;
    bool viewable = false;
    QString title; // _NET_WM_NAME
    QRect geometry; // on its X screen, as the server places it
    QPoint inParent; // within the window it is a child of: a panel's tray slot, a manager's frame
    // The frame a window manager put round it: the window the manager made it a child of, on
    // the X screen; the window itself where none did.
    QRect frame;
    QSize screenSize; // of that X screen
    // What the desktop announces on that X screen's root as its work area; empty for none.
    QRect workArea;
    unsigned long root = 0; // of that X screen
};

WindowState stateOf(QWidget *window);

// The window's own picture as the server holds it.
QImage ownPicture(QWidget *window);

// Whether every pixel of the picture is the same colour: nothing painted, or painted away.
bool oneColour(const QImage &picture);

// The pixel the server shows at the centre of X screen `screen`, whatever window is there;
// invalid when there is no such screen.
QColor centreOfScreen(int screen);

} // namespace XWindowCheck
