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
// the frame it would put round a window, as managers do for a window not shown yet. Prints
// "READY" once it is there; ends with the X server.
int announceFrames(const QMargins &frame);

} // namespace TestDesktop
