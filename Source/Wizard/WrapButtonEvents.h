#pragma once

class QAbstractButton;
class QEvent;
class QObject;

// Mouse handling shared by the wrapping check box and radio button: a click on the text label or
// on the inner indicator toggles the outer button on release.
class WrapButtonEvents
{
public:
    // True when the event was consumed.
    static bool filter(QAbstractButton *button, const QObject *label, const QObject *indicator,
        QObject *watched, QEvent *event);
};
