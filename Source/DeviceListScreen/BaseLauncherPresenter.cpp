/*
 * Lazily created singleton that joins a launcher model to its view. Once it has both, it forwards
 * the model's reload request to the view and asks the model to start the first branch with the
 * view's page areas.
 */
#include "BaseLauncherPresenter.h"

#include "BaseLauncherModel.h"
#include "BaseLauncherView.h"
#include "Logger.h"

BaseLauncherPresenter *BaseLauncherPresenter::_instance = nullptr;

BaseLauncherPresenter *BaseLauncherPresenter::getInstance()
{
    if (!_instance)
        _instance = new BaseLauncherPresenter;
    return _instance;
}

BaseLauncherPresenter::BaseLauncherPresenter()
    : QObject(nullptr)
{ }

void BaseLauncherPresenter::setModelView(IBaseLauncherModel *model, BaseLauncherView *view)
{
    _model = model;
    _view = view;
    // Connected before the branch starts, so that every reload the model asks for from then on
    // reaches the view.
    registerListeners();
    if (_model && _view)
        _model->startWizardBranch(_view->getBaseWizardPageComponentAreas());
}

void BaseLauncherPresenter::registerListeners()
{
    // A missing model or view is only logged; the code goes on, and the connection below is still
    // made for a model that is a BaseLauncherModel.
    if (!_model || !_view)
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("BaseLauncherPresenter not initialized."));
    // UniqueConnection: calling setModelView again with the same model does not make the view show
    // the reload page twice per signal.
    if (auto *model = dynamic_cast<BaseLauncherModel *>(_model))
        connect(model, &BaseLauncherModel::sgShowReloadPage, this,
            &BaseLauncherPresenter::onShowReloadPage, Qt::UniqueConnection);
}

void BaseLauncherPresenter::onShowReloadPage()
{
    if (!_view) {
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("BaseLauncherPresenter not initialized."));
        return;
    }
    _view->onShowReloadPage();
}
