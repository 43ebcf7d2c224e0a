#pragma once

#include "IWizardPagePresenter.h"

#include <QObject>

class BaseLauncherView;
class IBaseLauncherModel;

// Joins the launcher model to the main window: starts the first branch and shows the window's
// blank reload page while a branch starts again. One per process, never deleted.
class BaseLauncherPresenter : public QObject, public IWizardPagePresenter
{
    Q_OBJECT
public:
    static BaseLauncherPresenter *_instance;
    static BaseLauncherPresenter *getInstance();

    BaseLauncherPresenter();

    void setModelView(IBaseLauncherModel *model, BaseLauncherView *view);

public slots:
    void onShowReloadPage();

private:
    void registerListeners();

    IBaseLauncherModel *_model = nullptr;
    BaseLauncherView *_view = nullptr;
};
