/*
 * Declares the save page's widget. It shows the form, turns the form's buttons into signals for
 * the presenter, and takes the model's results through the IDisplaySavePageView slots. The page's
 * state lives in the form's widgets and in a few fields: the name being edited, the busy timer,
 * and the form texts kept with their place holders.
 */
#pragma once

#include "IDisplaySavePageView.h"
#include "WizardViewWidget.h"
#include "ui_DisplaySavePage.h"

#include <QString>

class DisplayBranchData;
class QTimer;

// The save page as the user sees it: the profile's name, Save, a busy indicator while the
// profile is built, then the success panel with the re-profile reminder or the error panel
// with Try Again.
class DisplaySavePageView : public WizardViewWidget, public IDisplaySavePageView
{
    Q_OBJECT
public:
    // branchData is only read, and it must live as long as the page.
    DisplaySavePageView(
        const BaseWizardPageComponentAreas &areas, const DisplayBranchData &branchData);
    ~DisplaySavePageView() override;

    void showPage(PageAction pageAction) override;
    void hidePage() override;
    void setDeviceName(const QString &deviceName) override;
    void setStepNumberText(const QString &stepNumberText) override;
    void onSetWizardButtonState(bool previousEnabled, bool nextEnabled) override;
    void onShowProfileCreationError(const QString &message, bool projector) override;
    void onShowProfileActivationError(const QString &message, const QString &reason) override;
    void onShowPostSaveOptions() override;
    void onShowProfileFileError(const QString &message) override;
    void onSetReminder(int days) override;
    void onShowCalibrateButton(bool show) override;

    void pageShowSetup() override;
    void pageHideTeardown() override;

    // The name as last typed or accepted, which is not always the text now in the field.
    QString currentName() const { return _currentName; }

signals:
    void sgAppExit();
    void sgCalibrateButtonClicked();
    void sgCreateProfile(const QString &fullPath);
    // choice is the reminder list's position, or -1 for off; onSetReminder takes days instead.
    void sgSetReminder(int choice);
    void sgVisualCheckedClicked(int state);
    void sgNextPageClicked();
    void sgPreviousPageClicked();
    void sgPageHiding();
    void sgPageShown(PageAction pageAction);

public slots:
    void onCloseMainWindow();
    void onCorrectedProfileName(const QString &name);
    void timerUpdate();
    void on_errorRetry_clicked();
    void on_txtProfileName_textChanged(const QString &text);
    void on_txtProfileName_editingFinished();
    void on_btnCancel_clicked();
    void on_btnSave_clicked();
    void on_btnCalibrate_clicked();
    void on_cbReminder_currentIndexChanged(int index);
    void on_chkReminder_stateChanged(int state);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void initPage();
    bool askYesNo(const QString &text);
    QString applicationName() const;

    // Built by initPage; its widgets belong to the page.
    Ui_DisplaySavePage _form;
    QTimer *_progressTimer;
    // Not owned. It is read for the monitor type and for the first profile name.
    const DisplayBranchData *_branchData;
    // Kept across showings. It is empty until set from the field or from the branch data.
    QString _currentName;
    // The form's texts with their place holders, filled anew on each showing.
    QString _informationText;
    QString _measurementErrorText;
};
