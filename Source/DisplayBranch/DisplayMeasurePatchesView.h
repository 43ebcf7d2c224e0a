#pragma once

#include "BaseWizardPageComponentAreas.h"
#include "IWizardPageViewBase.h"

#include <QColor>
#include <QWidget>

#include <functional>

class BaseWizardPageModel;
class DisplayMeasurePatchesModel;
class QLabel;
class QPushButton;
class QTimer;
class ScreenPatchesPainter;

// The patch-series page's view: a frameless window over the whole measured screen that shows
// each patch colour, a Cancel button and the time left, and hides the mouse cursor.
class DisplayMeasurePatchesView : public QWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    // Blocks the calling thread for the given milliseconds.
    using Sleeper = std::function<void(unsigned long)>;

    static const int PATCH_WAIT_MS = 200;
    static const int CURSOR_HIDE_MS = 2000;

    DisplayMeasurePatchesView(BaseWizardPageModel *parentModel, DisplayMeasurePatchesModel *model,
        ScreenPatchesPainter *painter, const BaseWizardPageComponentAreas &areas);
    ~DisplayMeasurePatchesView() override;

    void showPage(PageAction pageAction) override;

    // How the wait after each patch is spent; by default the thread sleeps.
    void setSleeper(const Sleeper &sleeper);
    void setCursorHideInterval(int milliseconds);
    int monitorIndexShown() const { return monitorIndex; }
    QColor colorShown() const { return color; }

public slots:
    void cancelProcess();
    void onDisplayColor(QColor newColor);
    void onStatusMessage(const QString &text);
    void onMeasurementDone(bool success);
    void OnPreviousPage();
    void hideCursor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Closing the window (Alt+F4) cancels the series and leaves at once.
    void closeEvent(QCloseEvent *event) override;

private:
    void initUI();
    void showArrowCursor();

    DisplayMeasurePatchesModel *model;
    BaseWizardPageModel *parentModel;
    // The wizard's main window: the error box stands on its screen.
    QWidget *mainWindow;
    ScreenPatchesPainter *painter;
    QPushButton *cancelButton = nullptr;
    QLabel *statusLabel = nullptr;
    QTimer *cursorTimer = nullptr;
    QColor color;
    int monitorIndex = -1;
    int cursorHideMs = CURSOR_HIDE_MS;
    bool seriesEnded = true;
    Sleeper sleeper;
};
