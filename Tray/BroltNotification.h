#pragma once

#include <QFrame>

class BroltTrayAppHelper;
class QLabel;

// The small frameless window in the screen's top-right corner that carries the tray's
// re-profile and ambient messages. A click anywhere on it hides it and reports the click.
class BroltNotification : public QFrame
{
    Q_OBJECT
public:
    explicit BroltNotification(BroltTrayAppHelper *helper);

    virtual void setMessage(const QString &title, const QString &text);
    virtual void setupUi();
    virtual void setColors();

signals:
    void sgNotificationClicked();

public slots:
    void hideNotification();

protected:
    bool event(QEvent *event) override;

private:
    BroltTrayAppHelper *_helper;
    QLabel *_titleLabel = nullptr;
    QLabel *_textLabel = nullptr;
};
