#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

struct _XDisplay;

// What the X desktop says about where windows may go: its screens, the work area and the panels
// of each X screen, and the frames its window manager announces or gives. Read through one
// connection of our own, opened at the first question and kept for the process, also before the
// application object is made. Any X client can set what is read here: a value that is no
// coordinate of a screen is read as none; what is believed of the rest the placement decides.
// Xlib's headers stay in the .cpp file: their macros clash with Qt's.
class XDesktop
{
public:
    struct Output
    {
        QString name; // the output's ("eDP-1"): Qt names its screen the same
        unsigned long root = 0; // of its X screen
        QRect geometry; // on its X screen
        // Qt's primary screen: of the X screen DISPLAY names, the output XRandR names primary,
        // else its first.
        bool primary = false;
    };

    // A strip a panel keeps for itself along an edge of its X screen, in root coordinates.
    struct Panel
    {
        Qt::Edge edge = Qt::BottomEdge;
        QRect strip;
    };

    // The outputs that show something, X screen by X screen; empty without X or XRandR.
    static QList<Output> outputs();
    // The work area the desktop announces on the root of an X screen (_NET_WORKAREA, its first
    // workspace's); empty where none is.
    static QRect workArea(unsigned long root);
    // The panels of that X screen, as each says what it keeps (_NET_WM_STRUT_PARTIAL, else
    // _NET_WM_STRUT), among the windows shown there.
    static QList<Panel> panels(unsigned long root);
    // The frame the window manager of that X screen puts round a plain window, as it announces
    // it for a window not shown yet; asked once, the answer kept. None without a manager that
    // says it answers.
    static QMargins announcedFrame(unsigned long root);
    // The frame the window manager says it gave the window (_NET_FRAME_EXTENTS); false where it
    // tells none: not framed yet, gone, or by no manager that tells.
    static bool frameOf(unsigned long window, QMargins *frame);
    // That property's atom, to tell its changes among a window's events; 0 without X.
    static unsigned long frameAtom();

    // Up to `length` items of 32 bits of the window's property of that type, through the caller's
    // connection; empty where it has none of that type in items of 32 bits.
    static QList<unsigned long> property(_XDisplay *display, unsigned long window,
        unsigned long name, unsigned long type, long length);
};
