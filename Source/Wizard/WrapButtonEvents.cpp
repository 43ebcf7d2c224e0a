/*
 * Used by the wrapping buttons' event filters: mouse presses and double clicks on the label or
 * indicator are swallowed, and a release toggles the outer button and emits its released signal.
 */
#include "WrapButtonEvents.h"

#include <QAbstractButton>
#include <QEvent>

bool WrapButtonEvents::filter(QAbstractButton *button, const QObject *label,
    const QObject *indicator, QObject *watched, QEvent *event)
{
    // A disabled button, or an object that is neither its label nor its indicator, is left to
    // normal handling.
    if (!button->isEnabled() || (watched != label && watched != indicator))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease:
        button->toggle();
        emit button->released();
        return true;
    default:
        return false;
    }
}
