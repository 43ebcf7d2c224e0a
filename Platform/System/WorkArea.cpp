/*
 * Cuts an announced work area to its screen and falls back to the whole screen when too little is
 * left.
 */
#include "WorkArea.h"

QRect WorkArea::believed(const QRect &announced, const QRect &screen)
{
    if (screen.isEmpty())
        return announced;
    const QRect inside = announced & screen;
    // For example, on a screen 1920 wide, an area 900 wide inside it fails because 1800 < 1920.
    if (inside.width() * 2 < screen.width() || inside.height() * 2 < screen.height())
        return screen;
    return inside;
}
