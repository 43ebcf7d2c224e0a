/*
 * Wires the settings page model to its view. Each default or enable signal from the model goes
 * unchanged to the matching view call, and the view's page-shown and calibration signals go to the
 * model. Connections are made only when the interface pointers are the concrete model and view
 * classes. With other implementations that side stays unconnected, although the forwarding slots
 * still call through _model and _view.
 */
#include "DisplayCalibrationSettingsPagePresenter.h"

#include "DisplayCalibrationSettingsPageModel.h"
#include "DisplayCalibrationSettingsPageView.h"

DisplayCalibrationSettingsPagePresenter::DisplayCalibrationSettingsPagePresenter(
    IDisplayCalibrationSettingsPageModel *model, IDisplayCalibrationSettingsPageView *view)
    : _model(model)
    , _view(view)
{
    using Model = DisplayCalibrationSettingsPageModel;
    using View = DisplayCalibrationSettingsPageView;
    using Presenter = DisplayCalibrationSettingsPagePresenter;
    // dynamic_cast gives null for any other implementation, and the matching block of connects
    // below is then skipped.
    auto *pageModel = dynamic_cast<Model *>(model);
    auto *pageView = dynamic_cast<View *>(view);
    // The view gets the concrete model for the plain operations it calls directly, such as the
    // preset list.
    if (pageView)
        pageView->setPageModel(pageModel);
    if (pageModel) {
        connect(pageModel, &Model::sgSetBranchName, this, &Presenter::onSetBranchName);
        connect(pageModel, &Model::sgSetDeviceTypePixmap, this, &Presenter::onSetDeviceTypePixmap);
        connect(pageModel, &Model::sgSetWhitePointList, this, &Presenter::onSetWhitePointList);
        connect(pageModel, &Model::sgSetDefaultAdvCalibration, this,
            &Presenter::onSetDefaultAdvCalibration);
        connect(pageModel, &Model::sgSetDefaultDisplayPreset, this,
            &Presenter::onSetDefaultDisplayPreset);
        connect(pageModel, &Model::sgSetDefaultOptLuminance, this,
            &Presenter::onSetDefaultOptLuminance);
        connect(pageModel, &Model::sgSetDefaultManualLuminance, this,
            &Presenter::onSetDefaultManualLuminance);
        connect(
            pageModel, &Model::sgSetDefaultWhitePoint, this, &Presenter::onSetDefaultWhitePoint);
        connect(pageModel, &Model::sgSetDefaultWhitePointForProjector, this,
            &Presenter::onSetDefaultWhitePointForProjector);
        connect(pageModel, &Model::sgEnableLuminanceAndExpertOptions, this,
            &Presenter::onEnableLuminanceAndExpertOptions);
        connect(pageModel, &Model::sgSetMonitorType, this, &Presenter::onSetMonitorType);
        connect(pageModel, &Model::sgSetProjectorEnable, this, &Presenter::onSetProjectorEnable);
        connect(
            pageModel, &Model::sgSetMarskMonitorEnable, this, &Presenter::onSetMarskMonitorEnable);
        connect(pageModel, &Model::sgMarskMonitorName, this, &Presenter::onMarskMonitorName);
    }
    if (pageView) {
        // The view's requests go to the model through the slots below, in the same order and with
        // the same arguments.
        connect(pageView, &View::sgPageShown, this, &Presenter::onPageShown);
        connect(pageView, &View::sgCalibrationSettings, this, &Presenter::onCalibrationSettings);
        connect(pageView, &View::sgCalibrationSettingsData, this,
            &Presenter::onCalibrationSettingsData);
    }
}

void DisplayCalibrationSettingsPagePresenter::onSetBranchName(QString name)
{
    // Every slot from here down forwards to the view without changing its argument.
    _view->setBranchName(name);
}

void DisplayCalibrationSettingsPagePresenter::onSetDeviceTypePixmap(const QString name)
{
    _view->setDevicePixmap(name);
}

void DisplayCalibrationSettingsPagePresenter::onSetWhitePointList(QList<QString> texts)
{
    _view->setWhitePointItems(texts);
}

void DisplayCalibrationSettingsPagePresenter::onSetDefaultAdvCalibration(bool advanced)
{
    _view->onSetDefaultAdvCalibration(advanced);
}

void DisplayCalibrationSettingsPagePresenter::onSetDefaultDisplayPreset(const QString key)
{
    _view->onSetDefaultDisplayPreset(key);
}

void DisplayCalibrationSettingsPagePresenter::onSetDefaultOptLuminance(AmbientMode mode)
{
    _view->onSetDefaultOptLuminance(mode);
}

void DisplayCalibrationSettingsPagePresenter::onSetDefaultManualLuminance(
    bool preCal, double targetLuminance, bool native)
{
    _view->onSetDefaultManualLuminance(preCal, targetLuminance, native);
}

void DisplayCalibrationSettingsPagePresenter::onSetDefaultWhitePoint(const QString text)
{
    // Passes the white point text that the model converted, and the view selects it as the
    // default.
    _view->setDefaultWhitepoint(text);
}

void DisplayCalibrationSettingsPagePresenter::onSetDefaultWhitePointForProjector(const QString text)
{
    _view->setDefaultWhitepointForProjector(text);
}

void DisplayCalibrationSettingsPagePresenter::onEnableLuminanceAndExpertOptions(bool on)
{
    _view->onEnableLuminanceAndExpertOptions(on);
}

void DisplayCalibrationSettingsPagePresenter::onSetMonitorType(MonitorType type)
{
    // The view's monitor type selection follows the branch data at every showing, since the model
    // emits this from onPageShown.
    _view->setMonitorTypeSelection(type);
}

void DisplayCalibrationSettingsPagePresenter::onSetProjectorEnable(bool on)
{
    _view->onSetProjectorEnable(on);
}

void DisplayCalibrationSettingsPagePresenter::onSetMarskMonitorEnable(bool on)
{
    _view->onSetMarskMonitorEnable(on);
}

void DisplayCalibrationSettingsPagePresenter::onMarskMonitorName(const QString name)
{
    _view->onMarskMonitorName(name);
}

void DisplayCalibrationSettingsPagePresenter::onPageShown(PageAction pageAction)
{
    // The model's setup emits the defaults, and they come back through the slots above during this
    // call.
    _model->onPageShown(pageAction);
}

void DisplayCalibrationSettingsPagePresenter::onCalibrationSettings()
{
    _model->onCalibrationSettings();
}

void DisplayCalibrationSettingsPagePresenter::onCalibrationSettingsData(bool isPreCal, bool isLum,
    const QString &ambientLevelSelected, const QString &whitePointSelected,
    const QString &whitePointSelectedForProjector)
{
    // The arguments are passed on in the same order. The model then reads the projector white
    // point only for a projector and the rest only for other displays.
    _model->onCalibrationSettingsData(
        isPreCal, isLum, ambientLevelSelected, whitePointSelected, whitePointSelectedForProjector);
}
