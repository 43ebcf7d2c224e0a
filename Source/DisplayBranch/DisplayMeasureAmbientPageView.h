/*
 * Declares the ambient page view: the slots that the model's state signals reach, the colour codes
 * for the result label, and the pictures the page switches between. The form is held by a scoped
 * pointer and deleted with the view. The model and parent model are pointers the view does not
 * own, and they may be null.
 */
#pragma once

#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

#include <QPixmap>
#include <QScopedPointer>

class BaseWizardPageModel;
class DisplayMeasureAmbientPageModel;
class Ui_DisplayMeasureAmbientPage;

// The ambient page in the main window: how to lay the instrument down, the Measure button and
// what the reading says about the room.
class DisplayMeasureAmbientPageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    // Passed as an unsigned int to setMeasureLabelColor.
    enum LabelColour { ColourText = 0, ColourHighlighted = 1, ColourResult = 2 };

    DisplayMeasureAmbientPageView(BaseWizardPageModel *parentModel,
        DisplayMeasureAmbientPageModel *model, const BaseWizardPageComponentAreas &areas);
    ~DisplayMeasureAmbientPageView() override;

    void showPage(PageAction pageAction) override;
    // Virtual, so a subclass can colour the label in its own way.
    virtual void setMeasureLabelColor(unsigned int colour);
    void pageShowSetup() override;
    void pageHideTeardown() override;
    // The picture last given to showPicture, which paintEvent draws.
    const QPixmap &currentPicture() const { return pictureCurrent; }

public slots:
    void onMeasurementFault(const QString &text);
    void onPreviousPageClicked();
    void onNextPageClicked();
    void on_btnMeasure_clicked();
    void onReady();
    void onMeasuring();
    void onErrorDeviceNotConnected();
    void onErrorDeviceMode();
    void onMeasuredErrorDeviceMode();
    void onAmbientLevel(double lux);
    void onAmbientLevel(double lux, double targetLuminance);
    void onAmbientLevelTooLow(double lux);
    void onAmbientLevelTooHigh(double lux);
    // Switches the instruction text between manual-luminance and computed-target modes.
    void onManualLuminance(bool manual);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPicture(const QPixmap &picture);
    void initPage();
    void showResult(const QString &text, unsigned int colour, bool videoShown);
    static QString luxSentence(double lux);

    QScopedPointer<Ui_DisplayMeasureAmbientPage> ui;
    BaseWizardPageModel *parentModel;
    DisplayMeasureAmbientPageModel *model;
    QPixmap pictureHowTo;
    QPixmap pictureDone;
    QPixmap pictureDiffuser;
    QPixmap pictureNoDevice;
    // A null pixmap means nothing is painted.
    QPixmap pictureCurrent;
};
