#include "PushButtonFocusFilter.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

namespace {
// A button already kept from the focus altogether stays so.
void takeNoFocusByClick(QPushButton *button)
{
    if (button->focusPolicy() & Qt::ClickFocus)
        button->setFocusPolicy(Qt::TabFocus);
}
} // namespace

PushButtonFocusFilter::PushButtonFocusFilter(QObject *parent)
    : QObject(parent)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *button = qobject_cast<QPushButton *>(widget))
            takeNoFocusByClick(button);
    }
    qApp->installEventFilter(this);
}

bool PushButtonFocusFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Every widget is polished before it is first shown, whoever made it: forms, message boxes
    // and button boxes alike.
    if (event->type() == QEvent::Polish) {
        if (auto *button = qobject_cast<QPushButton *>(watched))
            takeNoFocusByClick(button);
    }
    return QObject::eventFilter(watched, event);
}
