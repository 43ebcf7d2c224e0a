#pragma once

#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

#include <QPixmap>
#include <QScopedPointer>

class BaseWizardPageModel;
class DisplayDevicePositionPageModel;
class Ui_DisplayDevicePositionPage;

// The device-position page in the main window: how to place the instrument on the display or
// aim it at the projected image, and what stops the user from going on.
class DisplayDevicePositionPageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    static const int BACKGROUND_OFFSET = 150;

    DisplayDevicePositionPageView(BaseWizardPageModel *parentModel,
        DisplayDevicePositionPageModel *model, const BaseWizardPageComponentAreas &areas);
    ~DisplayDevicePositionPageView() override;

    void showPage(PageAction pageAction) override;
    void pageShowSetup() override;
    // The picture drawn at the bottom-left corner now.
    const QPixmap &currentPicture() const { return pictureCurrent; }

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onBranchDataChanged();
    void onReady();
    void onErrorWrongMode();
    void onErrorNoDevice();
    void onOriginalProfileNotKept(const QString &notRecorded);
    void onMeasuringStateNotReached(const QString &whatFailed, bool putBack);
    void onWaitingForMonitorSettings(const QStringList &displayNames);
    void onWaitingForSettingToFinish(const QStringList &displayNames);
    void onMonitorSettingsWaitEnded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTitle();
    void showWarningDialog();
    bool isProjector() const;
    void setPicture(const QPixmap &picture);
    int textTopMargin() const;

    QScopedPointer<Ui_DisplayDevicePositionPage> ui;
    BaseWizardPageModel *parentModel;
    DisplayDevicePositionPageModel *model;
    QPixmap picturePositionDevice;
    QPixmap pictureProjectorAlignment;
    QPixmap pictureNoDevice;
    QPixmap pictureMeasuringDiffuser;
    QPixmap pictureRotateDiffuserProjector;
    QPixmap pictureCurrent;
    int backgroundOffset = 0;
};
