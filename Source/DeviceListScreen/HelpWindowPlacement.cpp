#include "HelpWindowPlacement.h"

#include <algorithm>

namespace {
// Between the two windows and from the screen's edge.
const int GAP = 10;
// Narrower than this the help pages cannot be read: better over the main window then.
const int MINIMUM_WIDTH = 400;
} // namespace

QRect HelpWindowPlacement::beside(
    const QRect &mainFrame, const QSize &help, const QRect &screen, int headerHeight)
{
    const int height = std::min(help.height(), screen.height() - 2 * GAP);
    const int roomRight = screen.right() - GAP - (mainFrame.right() + GAP);
    const int roomLeft = (mainFrame.left() - GAP) - (screen.left() + GAP);
    int top = std::max(screen.top() + GAP, mainFrame.top());
    top = std::min(top, screen.bottom() + 1 - GAP - height);
    if (roomRight >= MINIMUM_WIDTH || roomLeft >= MINIMUM_WIDTH) {
        if (roomRight >= help.width() || roomRight >= roomLeft) {
            const int width = std::min(help.width(), roomRight);
            return QRect(mainFrame.right() + 1 + GAP, top, width, height);
        }
        const int width = std::min(help.width(), roomLeft);
        return QRect(mainFrame.left() - GAP - width, top, width, height);
    }
    // No room beside it: at the screen's right edge, below the header.
    const int width = std::min(help.width(), screen.width() - 2 * GAP);
    top = std::max(screen.top() + GAP, mainFrame.top() + headerHeight);
    top = std::min(top, screen.bottom() + 1 - GAP - height);
    return QRect(screen.right() + 1 - GAP - width, top, width, height);
}
