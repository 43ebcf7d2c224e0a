#pragma once

#include "IWindowPositionModel.h"

#include <QRect>

class IQtWrapper;

// Window positions on the connected displays. The main-window operations place screens as if
// stacked top to bottom in index order; the others use each screen's own corner.
class WindowPositionModel : public IWindowPositionModel
{
public:
    // The wrapper is not owned and outlives the model.
    explicit WindowPositionModel(IQtWrapper &qtWrapper);

    void setMonitorsInfo(const QList<MonitorInfo *> &monitors) override;
    bool setMainWindowPosition(const QString &name) override;
    int getSelectedMonitorIndex(const QString &name) override;
    void setTopLeftPositionFromScreenIndex(QWidget *widget, int index) override;
    QPoint getMainWindowTofLeftCoordinates(const QString &name) override;
    QPoint getMainWindowTofLeftCoordinates(int index) override;
    int getMonitorIndex() override;
    QString getMonitorNameFromIndex(int index) override;
    QPoint getWindowTopLeftCoordinates(int index) override;
    QPoint getWindowTopLeftCoordinates(const QString &name) override;
    bool setWindowPosition(const QString &name) override;

    // The main window's corner on a screen of the running desktop.
    static QPoint getMainWindowTofLeftCoordinatesS(int index);
    // The same over the given usable areas, in screen order.
    static QPoint getMainWindowTofLeftCoordinatesS(int index, const QList<QRect> &areas);

private:
    QRect screenArea(int index);
    // Qt's number of the screen the window is on; the primary one when it is on none.
    int screenOfWindow(QWidget *window, const QList<QRect> &areas);
    bool sameDesktop(int first, int second);

    IQtWrapper &_qtWrapper;
    QList<MonitorInfo *> _monitors;
};
