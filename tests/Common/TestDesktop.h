#pragma once

// Desktops a test lays out for the programs: worlds of displays of the sizes it asks for, each on
// an X screen of its own as worldx makes them, and the desktop's font resolution set as desktops
// set it.

#include <QList>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace TestDesktop {

// The shipped world's displays at the sizes given, side by side, each on its own X screen, display
// 0 the primary one; one size: display 0 alone. Without monitorControls, no monitor answers over
// DDC. The file written in the folder; empty when it could not be written.
QString writeWorld(const QString &folder, const QList<QSize> &sizes, bool monitorControls = true);

// A rectangle as the tests print it: "x,y wxh".
QString describe(const QRect &rect);

// "1280x720,1920x1080": one size per display.
QList<QSize> sizes(const QString &text);

// This test program started again under worldx with `arguments`, on an X server of its own with
// the screens of a world of displays of those sizes (written into `folder`, which outlives the
// process), on X whatever the platform of this one; `environment` adds to what it inherits.
// False when it could not be started.
bool startInWorld(QProcess &process, const QString &folder, const QList<QSize> &sizes,
    const QStringList &arguments, const QProcessEnvironment &environment = {},
    const QStringList &worldxOptions = {}, bool monitorControls = true);

// As xrdb writes it by default: Xft.dpi once for the whole display, in the resources of screen
// 0's root window, on the X server DISPLAY names. False when there is none.
bool setDisplayResolution(int dpi);

// The same for the resolution TINTORO_TEST_DISPLAY_DPI asks for, when it asks for one: a test
// hands it to a process of its own that reads the desktop at start.
bool setDisplayResolutionAsAsked();

// A stand-in for a desktop's window manager on the X server DISPLAY names, for as long as it
// runs: it frames and places nothing, but on every X screen it says it is there and announces
// the frame it would put round a window, as managers do for a window not shown yet; with a
// panel, the work area above a panel of that height along the bottom of each X screen (with
// ABSURD_PANEL, a work area of one pixel in the screen's far corner, as any client can set it;
// with HUGE_PANEL, one of INT_MAX pixels either way).
// Prints "READY" once it is there; ends with the X server.
int announceFrames(const QMargins &frame, int panel = 0);

const int ABSURD_PANEL = -1;
const int HUGE_PANEL = -2;

// The desktop's panel along the bottom of every X screen of the server DISPLAY names changed to
// that height (0: gone), as a desktop announces it in its work area. False without a server.
bool setPanel(int panel);

// "left,right,top,bottom[,panel]", as a test hands the stand-in its desktop: the frame, and the
// panel's height (0 for none; "corner" for ABSURD_PANEL, "huge" for HUGE_PANEL).
QMargins frameOf(const QString &text);
int panelOf(const QString &text);

// A real desktop on every X screen of the server DISPLAY names, each program started with this
// process's environment (its home): openbox, the window manager Debian ships, with a tint2 panel
// along the bottom of the screen; icewm with its taskbar; fluxbox with its toolbar. True once
// each screen has its manager and its work area leaves the panel out; the processes end with
// `running`.
bool startRealDesktop(std::vector<std::unique_ptr<QProcess>> &running, QString *error,
    const QString &manager = QStringLiteral("openbox"));

// The process (a window manager) stopped, as a busy machine holds it up, at a moment when it
// holds no grab of the X server DISPLAY names: stopped inside one, it would hold up every client
// of the server, not only what they ask of it. Let go with SIGCONT. False when no such moment
// came within the hang guard; it is then left running.
bool holdUp(qint64 pid);

} // namespace TestDesktop
