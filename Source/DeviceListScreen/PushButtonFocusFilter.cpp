#include "PushButtonFocusFilter.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

PushButtonFocusFilter::PushButtonFocusFilter(QObject *parent)
    : QObject(parent)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setFocusPolicy(Qt::NoFocus);
    }
    qApp->installEventFilter(this);
}

bool PushButtonFocusFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Every widget is polished before it is first shown, whoever made it: forms, message boxes
    // and button boxes alike.
    if (event->type() == QEvent::Polish) {
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->setFocusPolicy(Qt::NoFocus);
    }
    return QObject::eventFilter(watched, event);
}
