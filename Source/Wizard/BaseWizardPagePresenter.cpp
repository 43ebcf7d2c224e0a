/*
 * Relays between a page view and its model: the view's showings and clicks go to the model, and
 * the model's device text, step text and hide request go to the view. The connections use signal
 * and slot names, so each set is made only when the object behind the interface is a QObject;
 * otherwise nothing is wired, though the slots still forward when called directly.
 */
#include "BaseWizardPagePresenter.h"

#include "IWizardPageModel.h"
#include "IWizardPageView.h"

BaseWizardPagePresenter::BaseWizardPagePresenter(IWizardPageModel *model, IWizardPageView *view)
    : _model(model)
    , _view(view)
{
    // The interfaces carry no signals; the objects behind them are QObjects that declare them.
    QObject *modelObject = dynamic_cast<QObject *>(model);
    QObject *viewObject = dynamic_cast<QObject *>(view);
    if (modelObject) {
        // Signatures are matched by name at run time, so a mismatch leaves the connection unmade
        // with only a warning rather than a compile error.
        connect(modelObject, SIGNAL(sgInitializeDeviceAndStep(QString, QString)), this,
            SLOT(onInitializeDeviceAndStep(QString, QString)));
        connect(modelObject, SIGNAL(sgHidePage()), this, SLOT(onHidePage()));
    }
    if (viewObject) {
        connect(viewObject, SIGNAL(sgPageShown(PageAction)), this, SLOT(onPageShown(PageAction)));
        connect(viewObject, SIGNAL(sgPreviousPageClicked()), this, SLOT(onPreviousPageClicked()));
        connect(viewObject, SIGNAL(sgNextPageClicked()), this, SLOT(onNextPageClicked()));
    }
}

void BaseWizardPagePresenter::onInitializeDeviceAndStep(
    const QString &deviceName, const QString &stepNumberText)
{
    _view->setDeviceName(deviceName);
    _view->setStepNumberText(stepNumberText);
}

void BaseWizardPagePresenter::onHidePage()
{
    _view->hidePage();
}

void BaseWizardPagePresenter::onPageShown(PageAction pageAction)
{
    // The action passes through unchanged, so the model learns which way the page was reached.
    _model->onPageShown(pageAction);
}

void BaseWizardPagePresenter::onPreviousPageClicked()
{
    _model->onPreviousPageClicked();
}

void BaseWizardPagePresenter::onNextPageClicked()
{
    _model->onNextPageClicked();
}
