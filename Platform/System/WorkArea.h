#pragma once

#include <QRect>

// The part of a screen a desktop leaves to windows, as far as it can be believed: any X client can
// set the work area, and a panel only ever takes a strip along an edge.
class WorkArea
{
public:
    // The announced work area within the screen; the whole screen where the work area leaves
    // less than half of it either way, lies outside it, or is not announced.
    static QRect believed(const QRect &announced, const QRect &screen);
};
