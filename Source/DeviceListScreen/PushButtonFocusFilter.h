#pragma once

#include <QObject>

// Push buttons in the application take no focus from a click: a click leaves the keyboard focus
// where it was, and no press hands a button the focus that it may not keep. They keep Tab focus,
// which dialogs look for when they choose the button that Return presses.
class PushButtonFocusFilter : public QObject
{
    Q_OBJECT
public:
    // Sets the push buttons there are now and watches the application for those made later.
    explicit PushButtonFocusFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
