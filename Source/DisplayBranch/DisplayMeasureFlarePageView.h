#pragma once

#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

#include <QPixmap>
#include <QScopedPointer>

class BaseWizardPageModel;
class DisplayMeasureFlarePageModel;
class QHBoxLayout;
class QProgressBar;
class QVBoxLayout;
class Ui_DisplayMeasureFlarePage;

// The flare page in the main window; while it measures, the measured display is dark under
// the launcher's full-screen window, with the progress of the five readings at its foot.
class DisplayMeasureFlarePageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMeasureFlarePageView(BaseWizardPageModel *parentModel,
        DisplayMeasureFlarePageModel *model, const BaseWizardPageComponentAreas &areas);
    ~DisplayMeasureFlarePageView() override;

    void pageShowSetup() override;
    void pageHideTeardown() override;
    void showPage(PageAction pageAction) override;
    void setMeasureLabelColor(unsigned int colour);
    QProgressBar *progressBar() const { return bar; }

public slots:
    void on_btnMeasure_clicked();
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onReady();
    void onMeasuring();
    void onErrorDeviceNotConnected();
    void onErrorDeviceMode();
    void onFlareMeasurementPartiallyComplete(int count, int total);
    void onFlareMeasurementCompleted(bool success);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A close of the dark window (Alt+F4) while the series runs cancels the series.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initPage();
    void hidePointer();
    void restorePointer();
    void leave();
    // Takes the dark window and the progress down; the page shows again.
    void endDarkScreen();
    // What ended the series early, for the label under the Measure button; empty when nothing.
    QString faultText() const;

    QScopedPointer<Ui_DisplayMeasureFlarePage> ui;
    BaseWizardPageModel *parentModel;
    DisplayMeasureFlarePageModel *model;
    QPixmap pictureHowTo;
    QPixmap pictureDone;
    QPixmap pictureDiffuser;
    QPixmap pictureNoDevice;
    QPixmap pictureCurrent;
    QProgressBar *bar = nullptr;
    QHBoxLayout *barRow = nullptr;
    QVBoxLayout *barColumn = nullptr;
};
