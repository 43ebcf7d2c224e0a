#pragma once

#include "BaseViewWidget.h"
#include "CommonTypes.h"
#include "WizardTypes.h"

#include <QColor>
#include <QPixmap>

class MonitorCalibrationIndicatorWindow;
class ScreenPatchesPainter;

// Base of the page views drawn on the measured monitor: a top-level window over that whole
// screen, with the main window's dark full-screen backdrop behind it and, for most pages, a
// floating panel at the screen's top-left corner.
class BasePreCalPageView : public BaseViewWidget
{
    Q_OBJECT
public:
    explicit BasePreCalPageView(const BaseWizardPageComponentAreas &areas);

    void setVisible(bool visible) override;
    virtual void showPage(PageAction pageAction);
    void setWindowPosition(int screenIndex, bool movePanel);
    // The task picture: the text written in orange on the orange field.
    QPixmap setCurrentTask(const QString &text);
    MonitorCalibrationIndicatorWindow *indicatorWindow() const { return monitorWindow; }

    // The picture of the monitor kind for the panel; `tessomIsLaptop` tells whether the page
    // shows a laptop for LCD_TESSOM2 displays.
    static QPixmap getMonitorImage(MonitorType monitorType, bool tessomIsLaptop);
    QColor measurementColor() const { return currentColor; }

public slots:
    // Takes the page off the measured monitor, then tells the user over the main window and
    // waits for the answer.
    void showFaultMessage(const QString &text);

protected:
    void hideEvent(QHideEvent *event) override;
    // A close from the window manager (Alt+F4) is the user leaving: the window stays until the
    // page has stopped its loop and takes it down itself.
    void closeEvent(QCloseEvent *event) override;
    // By default the panel's Back, as if the user had pressed it.
    virtual void onWindowClosed();
    void paintEvent(QPaintEvent *event) override;
    // The measuring pages' way onto the measured monitor: over all of it, the panel at its
    // corner with the picture of the monitor kind and Next off, both shown and active, and
    // the window on the screen before anything is painted for the instrument.
    void showOverMeasuredMonitor(int screenIndex, const QPixmap &monitorImage);
    // Off the monitor: no more patches, the page and its panel closed.
    void hideFromMeasuredMonitor();
    // Paints the colour over the whole page now and runs the device framework once: the
    // reading that follows must see this colour on the screen.
    void showMeasurementColor(const QColor &color);

    MonitorCalibrationIndicatorWindow *monitorWindow = nullptr;
    ScreenPatchesPainter *patchPainter = nullptr;
    QColor currentColor;
    int monitorIndex = -1;
};
