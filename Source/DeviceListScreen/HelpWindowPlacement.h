#pragma once

#include <QRect>
#include <QSize>

// Where the help window opens: beside the main window on the main window's screen, so that it
// covers neither the page nor the wizard's header the user is reading.
namespace HelpWindowPlacement {

// mainFrame: the main window's frame; help: the help window's wished size; screen: the available
// area of the main window's screen; headerHeight: the part of the main window, from its top,
// that must stay clear when there is no room beside it.
QRect beside(
    const QRect &mainFrame, const QSize &help, const QRect &screen, int headerHeight = 120);

} // namespace HelpWindowPlacement
