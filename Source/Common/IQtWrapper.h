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
    // The usable area of every screen (without menu bar and dock), in Qt's screen order.
    virtual QList<QRect> availableScreenGeometries() = 0;
    // Qt's number of the primary screen.
    virtual int primaryScreenIndex() = 0;
};
