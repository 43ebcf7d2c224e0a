/*
 * Declares a QObject presenter that holds a page model and a page view as pointers it does not
 * own, protected so derived presenters can reach them. Its slots match the model signals
 * sgInitializeDeviceAndStep and sgHidePage and the view signals sgPageShown, sgPreviousPageClicked
 * and sgNextPageClicked named in the page interfaces.
 */
#pragma once

#include "IWizardPagePresenter.h"
#include "WizardTypes.h"

#include <QObject>
#include <QString>

class IWizardPageModel;
class IWizardPageView;

// Wires a page model to an IWizardPageView; owns neither.
class BaseWizardPagePresenter : public QObject, public IWizardPagePresenter
{
    Q_OBJECT
public:
    BaseWizardPagePresenter(IWizardPageModel *model, IWizardPageView *view);

public slots:
    void onInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void onHidePage();
    void onPageShown(PageAction pageAction);
    void onPreviousPageClicked();
    void onNextPageClicked();

protected:
    IWizardPageModel *_model;
    IWizardPageView *_view;
};
