#pragma once

// The calibration program's windows as a user sees them, for scripts that walk the real program
// from inside its event loop: the main window, the page shown, visible widgets by name, and the
// instrument's dial turned by hand.
#include "BaseLauncherView.h"
#include "FancyButtonWidget.h"
#include "WorldState.h"

#include <QApplication>
#include <QJsonObject>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

namespace ProgramWidgets {

inline BaseLauncherView *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<BaseLauncherView *>(widget))
            return window;
    }
    return nullptr;
}

// The visible widget of that name in any window: old page trees may still hold hidden ones.
template<typename Widget> Widget *visible(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (Widget *widget : top->findChildren<Widget *>(name)) {
            if (widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

// The menu page, with the menu button of that name on it.
inline bool menuIsShown(const QString &button = QStringLiteral("displayButton"))
{
    BaseLauncherView *window = mainWindow();
    auto *stack
        = window ? window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget")) : nullptr;
    return stack && stack->currentWidget()
        && stack->currentWidget()->objectName() == QLatin1String("customPages")
        && visible<FancyButtonWidget>(button);
}

// The display page the user is looking at, or none: a page in the main window, or a window of its
// own on the measured display.
inline QWidget *currentPage()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible() || !widget->isVisibleTo(widget->window()))
            continue;
        const QString type = QString::fromLatin1(widget->metaObject()->className());
        if (type.startsWith(QLatin1String("Display")) && type.endsWith(QLatin1String("View")))
            return widget;
    }
    return nullptr;
}

inline QString pageName(QWidget *page)
{
    return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
}

// The user turns the instrument's dial.
inline void turnDial(const char *position)
{
    WorldState().updateSection(QStringLiteral("instrument"), [position](QJsonObject &state) {
        state.insert(QStringLiteral("dial"), QLatin1String(position));
    });
}

} // namespace ProgramWidgets
