#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QDesktopWidget;
class QWidget;

// The few Qt calls that window placement and the import dialog need, behind one seam.
class IQtWrapper
{
public:
    virtual ~IQtWrapper() = default;
    virtual QDesktopWidget *getDesktopWidget() = 0;
    virtual QWidget *getActiveWindow() = 0;
    virtual int showMessageBox(const QString &text) = 0;
    virtual QString getOpenFileName(
        QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
        = 0;
    // The usable area of every screen (without menu bar and dock, where the desktop can be
    // believed), in Qt's screen order.
    virtual QList<QRect> availableScreenGeometries() = 0;
    // Qt's number of the primary screen.
    virtual int primaryScreenIndex() = 0;
    // Qt's number of the screen the listed display of that index is painted through; -1 when
    // it is on none of the application's screens.
    virtual int displayScreenIndex(int displayIndex) = 0;
    // Qt's number of the screen the window is on; -1 when it is on none.
    virtual int windowScreenIndex(QWidget *window) = 0;
    // For every screen, in Qt's screen order, the number of the desktop it belongs to. A window
    // moves by its position alone only among the screens of one desktop: X screens of their
    // own are desktops of their own, all starting at 0,0.
    virtual QList<int> screenDesktops() = 0;
};
