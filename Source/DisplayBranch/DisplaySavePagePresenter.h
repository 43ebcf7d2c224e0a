/*
 * Declares the presenter that joins the save page's model and view. Both are given as interfaces,
 * and the presenter owns neither. Its slots fall into two halves: the first seven carry model
 * results to the view, and the rest carry view actions to the model.
 */
#pragma once

#include "IWizardPagePresenter.h"
#include "WizardTypes.h"

#include <QObject>
#include <QString>

class IDisplaySavePageModel;
class IDisplaySavePageView;

// Carries the save page model's results to its view and the view's requests to the model;
// owns neither.
class DisplaySavePagePresenter : public QObject, public IWizardPagePresenter
{
    Q_OBJECT
public:
    DisplaySavePagePresenter(IDisplaySavePageModel *model, IDisplaySavePageView *view);

public slots:
    void onSetWizardButtonState(bool previousEnabled, bool nextEnabled);
    void onShowProfileCreationError(const QString &message, bool projector);
    void onShowProfileActivationError(const QString &message, const QString &reason);
    void onShowPostSaveOptions();
    void onShowProfileFileError(const QString &message);
    void onReminder(int days);
    void onShowCalibrateButton(bool show);
    void onPageShown(PageAction pageAction);
    void onPageHiding();
    void onVisualCheckedClicked(int state);
    void onSetReminder(int choice);
    void onCreateProfile(const QString &fullPath);
    void onCalibrateButtonClicked();
    void onAppExit();
    void onPreviousPageClicked();
    void onNextPageClicked();

private:
    void registerListeners();

    // Both must stay valid for the presenter's whole life, because its slots call through them.
    IDisplaySavePageModel *_model;
    IDisplaySavePageView *_view;
};
