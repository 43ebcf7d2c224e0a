/*
 * Declares the projector aiming view, which holds no measuring state of its own: it mirrors the
 * model's colour and band and calls back into the model to start, retry and leave the page.
 */
#pragma once

#include "BasePreCalPageView.h"
#include "DisplayProjectorAngleFinderPageModel.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class QLabel;
class QPushButton;

// The projector aiming page over the projected image: white, the black bands in turn, and
// when the aim is off a message with Try Again and Cancel.
class DisplayProjectorAngleFinderPageView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    using Position = DisplayProjectorAngleFinderPageModel::Position;
    // Depth in pixels of each black band along a screen edge.
    static const int BAND_DEPTH = 80;

    DisplayProjectorAngleFinderPageView(BaseWizardPageModel *parentModel,
        DisplayProjectorAngleFinderPageModel *model, const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;
    static QString getErrorString(Position position);

public slots:
    void onDisplayColor(QColor color);
    void onNextBarState(DisplayProjectorAngleFinderPageModel::Position position);
    void onRelocateDevice(DisplayProjectorAngleFinderPageModel::Position position);
    void onWhitePatchFailed();
    void onMeasurementDone(bool success);
    void onStartProcessAgain();
    void cancelProcess();

protected:
    void onWindowClosed() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showMessage(const QString &text);
    void repaintNow();

    BaseWizardPageModel *parentModel;
    DisplayProjectorAngleFinderPageModel *model;
    // The fill colour last sent by the model or set for a message; it is invalid until the first
    // one.
    QColor fillColor;
    int screenWidth = 0;
    int screenHeight = 0;
    // The band to paint over the fill; Centered paints none.
    Position band = DisplayProjectorAngleFinderPageModel::Centered;
    QLabel *messageLabel = nullptr;
    QPushButton *tryAgainButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QWidget *messagePanel = nullptr;
};
