#pragma once

#include "BaseViewWidget.h"
#include "CommonTypes.h"
#include "WizardTypes.h"

#include <QPixmap>

class MonitorCalibrationIndicatorWindow;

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

protected:
    void hideEvent(QHideEvent *event) override;

    MonitorCalibrationIndicatorWindow *monitorWindow = nullptr;
};
