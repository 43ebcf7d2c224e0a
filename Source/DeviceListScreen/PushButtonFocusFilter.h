#pragma once

#include <QObject>

// Push buttons are for the mouse: none in the application takes the keyboard focus, by click or
// by Tab. A button focused by its press would have the focus taken away again, since no push
// button keeps it, and a button lets go of its press when it loses the focus: on X, where the
// press that activates a window hands that window's focus over, the release clicked nothing.
class PushButtonFocusFilter : public QObject
{
    Q_OBJECT
public:
    // Sets the push buttons there are now and watches the application for those made later.
    explicit PushButtonFocusFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
