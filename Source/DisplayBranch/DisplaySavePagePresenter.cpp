/*
 * Wires the save page's model and view together with Qt's string-based connections, then forwards
 * each call one to one: the model's results go to the view, and the view's user actions go to the
 * model. All wiring happens once, in the constructor. The forwarding slots hold no state and add
 * no logic. The corrected profile name is the one signal that goes straight from the model to the
 * view, without passing through here.
 */
#include "DisplaySavePagePresenter.h"

#include "IDisplaySavePageModel.h"
#include "IDisplaySavePageView.h"

DisplaySavePagePresenter::DisplaySavePagePresenter(
    IDisplaySavePageModel *model, IDisplaySavePageView *view)
    : _model(model)
    , _view(view)
{
    // Connections are made once, here. Both objects must already exist, and each side is wired
    // only if its object is a QObject.
    registerListeners();
}

void DisplaySavePagePresenter::registerListeners()
{
    // The interfaces carry no signals; the objects behind them declare them.
    QObject *model = dynamic_cast<QObject *>(_model);
    QObject *view = dynamic_cast<QObject *>(_view);
    // A failed dynamic_cast gives null, and that side is then left unconnected without any error.
    if (model) {
        // SIGNAL and SLOT strings are matched at run time. A renamed or retyped signal or slot is
        // therefore not a build error: Qt only prints a warning, and the connection is not made.
        connect(model, SIGNAL(sgSetWizardButtonState(bool, bool)), this,
            SLOT(onSetWizardButtonState(bool, bool)));
        connect(model, SIGNAL(sgShowProfileCreationError(QString, bool)), this,
            SLOT(onShowProfileCreationError(QString, bool)));
        connect(model, SIGNAL(sgShowProfileActivationError(QString, QString)), this,
            SLOT(onShowProfileActivationError(QString, QString)));
        connect(model, SIGNAL(sgShowPostSaveOptions()), this, SLOT(onShowPostSaveOptions()));
        connect(model, SIGNAL(sgShowProfileFileError(QString)), this,
            SLOT(onShowProfileFileError(QString)));
        connect(model, SIGNAL(sgSetReminder(int)), this, SLOT(onReminder(int)));
        connect(
            model, SIGNAL(sgShowCalibrateButton(bool)), this, SLOT(onShowCalibrateButton(bool)));
        // This signal goes straight to the view because the presenter has no slot for it. It is
        // connected only when both objects are present.
        if (view)
            connect(model, SIGNAL(sgCorrectedProfileName(QString)), view,
                SLOT(onCorrectedProfileName(QString)));
    }
    if (view) {
        // PageAction must be spelled here exactly as in the signal's declaration, or the string
        // lookup will not match.
        connect(view, SIGNAL(sgPageShown(PageAction)), this, SLOT(onPageShown(PageAction)));
        connect(view, SIGNAL(sgPageHiding()), this, SLOT(onPageHiding()));
        connect(view, SIGNAL(sgVisualCheckedClicked(int)), this, SLOT(onVisualCheckedClicked(int)));
        connect(view, SIGNAL(sgSetReminder(int)), this, SLOT(onSetReminder(int)));
        connect(view, SIGNAL(sgCreateProfile(QString)), this, SLOT(onCreateProfile(QString)));
        connect(view, SIGNAL(sgCalibrateButtonClicked()), this, SLOT(onCalibrateButtonClicked()));
        // Closing the main window reaches the model as a quit request.
        connect(view, SIGNAL(sgAppExit()), this, SLOT(onAppExit()));
        connect(view, SIGNAL(sgPreviousPageClicked()), this, SLOT(onPreviousPageClicked()));
        connect(view, SIGNAL(sgNextPageClicked()), this, SLOT(onNextPageClicked()));
    }
}

void DisplaySavePagePresenter::onSetWizardButtonState(bool previousEnabled, bool nextEnabled)
{
    _view->onSetWizardButtonState(previousEnabled, nextEnabled);
}

void DisplaySavePagePresenter::onShowProfileCreationError(const QString &message, bool projector)
{
    _view->onShowProfileCreationError(message, projector);
}

void DisplaySavePagePresenter::onShowProfileActivationError(
    const QString &message, const QString &reason)
{
    _view->onShowProfileActivationError(message, reason);
}

void DisplaySavePagePresenter::onShowPostSaveOptions()
{
    _view->onShowPostSaveOptions();
}

void DisplaySavePagePresenter::onShowProfileFileError(const QString &message)
{
    _view->onShowProfileFileError(message);
}

// The model sends days, and they are passed through as they are; the view turns them into a list
// position.
void DisplaySavePagePresenter::onReminder(int days)
{
    _view->onSetReminder(days);
}

void DisplaySavePagePresenter::onShowCalibrateButton(bool show)
{
    _view->onShowCalibrateButton(show);
}

void DisplaySavePagePresenter::onPageShown(PageAction pageAction)
{
    _model->onPageShown(pageAction);
}

void DisplaySavePagePresenter::onPageHiding()
{
    _model->onPageHiding();
}

void DisplaySavePagePresenter::onVisualCheckedClicked(int state)
{
    _model->onVisualCheck(state);
}

// choice is the view's list position, or -1 when the reminder is switched off. The model gets it
// unchanged.
void DisplaySavePagePresenter::onSetReminder(int choice)
{
    _model->onSetReminder(choice);
}

void DisplaySavePagePresenter::onCreateProfile(const QString &fullPath)
{
    _model->onCreateProfile(fullPath);
}

void DisplaySavePagePresenter::onCalibrateButtonClicked()
{
    _model->onCalibrateButtonClicked();
}

void DisplaySavePagePresenter::onAppExit()
{
    _model->handleQuitApplication();
}

void DisplaySavePagePresenter::onPreviousPageClicked()
{
    _model->onPreviousPageClicked();
}

void DisplaySavePagePresenter::onNextPageClicked()
{
    _model->onNextPageClicked();
}
