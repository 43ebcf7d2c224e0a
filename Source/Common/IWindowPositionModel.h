/*
 * Declares an abstract, all pure virtual interface. It receives the list of connected displays,
 * then answers placement questions by display name or screen index: which monitor is selected, its
 * name, and top-left coordinates for the main window or another window.
 */
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class MonitorInfo;
class QWidget;

// Turns a display, by name or by screen index, into window positions.
class IWindowPositionModel
{
public:
    virtual ~IWindowPositionModel() = default;
    virtual void setMonitorsInfo(const QList<MonitorInfo *> &monitors) = 0;
    virtual bool setMainWindowPosition(const QString &name) = 0;
    virtual int getSelectedMonitorIndex(const QString &name) = 0;
    virtual void setTopLeftPositionFromScreenIndex(QWidget *widget, int index) = 0;
    virtual QPoint getMainWindowTofLeftCoordinates(const QString &name) = 0;
    virtual QPoint getMainWindowTofLeftCoordinates(int index) = 0;
    virtual int getMonitorIndex() = 0;
    virtual QString getMonitorNameFromIndex(int index) = 0;
    virtual QPoint getWindowTopLeftCoordinates(int index) = 0;
    virtual QPoint getWindowTopLeftCoordinates(const QString &name) = 0;
    virtual bool setWindowPosition(const QString &name) = 0;
};
