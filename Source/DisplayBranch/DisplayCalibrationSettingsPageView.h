#pragma once

#include "IDisplayCalibrationSettingsPageView.h"
#include "WizardViewWidget.h"

#include <QScopedPointer>

class DisplayCalibrationSettingsPageModel;
class QComboBox;
class Ui_DisplayCalibrationSettingsPage;

// The "Choose Profile Settings" page: the preset list and, below it, the choices the current
// preset allows. A preset or luminance-list choice reaches the model at once, the rest when the
// page is hidden by Next or Back.
class DisplayCalibrationSettingsPageView : public WizardViewWidget,
                                           public IDisplayCalibrationSettingsPageView
{
    Q_OBJECT
public:
    explicit DisplayCalibrationSettingsPageView(const BaseWizardPageComponentAreas &areas);
    ~DisplayCalibrationSettingsPageView() override;

    // The model whose plain operations (presets, current preset, monitor type) the view uses;
    // the page's presenter hands it over. Not owned.
    void setPageModel(DisplayCalibrationSettingsPageModel *model) { _model = model; }

    void showPage(PageAction pageAction) override;
    void setDeviceName(const QString &deviceName) override;
    void setStepNumberText(const QString &stepNumberText) override;
    void hidePage() override;
    void setWhitePointItems(QList<QString> texts) override;
    void onSetDefaultDisplayPreset(QString key) override;
    void onSetDefaultAdvCalibration(bool advanced) override;
    void onSetDefaultOptLuminance(AmbientMode mode) override;
    void onSetDefaultManualLuminance(bool preCal, double targetLuminance, bool native) override;
    void setDefaultWhitepoint(const QString &text) override;
    void setDefaultWhitepointForProjector(const QString &text) override;
    void setBranchName(QString name) override;
    void setDevicePixmap(QString name) override;
    void setMonitorTypeSelection(MonitorType type) override;
    void setCalibrationSettings() override;
    void onEnableLuminanceAndExpertOptions(bool on) override;
    void onSetProjectorEnable(bool on) override;
    void onSetMarskMonitorEnable(bool on) override;
    void onMarskMonitorName(QString name) override;

    void pageShowSetup() override;
    void pageHideTeardown() override;

signals:
    void sgPageShown(PageAction pageAction);
    void sgPreviousPageClicked();
    void sgNextPageClicked();
    void sgCalibrationSettings();
    void sgCalibrationSettingsData(bool isPreCal, bool isLum, const QString &ambientLevelSelected,
        const QString &whitePointSelected, const QString &whitePointSelectedForProjector);
    void sgShownColorDepth(int bpp);
    void sgShownResolution(int width, int height);

public slots:
    void on_chkLuminance_stateChanged(bool);
    void on__cbxDisplaySetting_currentIndexChanged(int index);
    void on__cbxLuminance_currentIndexChanged(int);
    void populateDisplayPresetsComboBox();

private:
    void initPage();
    void setPageTitleFileNameAndShowProperties();
    void populateAmbientLevelsComboBox(QComboBox *list);

    QScopedPointer<Ui_DisplayCalibrationSettingsPage> _ui;
    bool _listsFilled = false;
    DisplayCalibrationSettingsPageModel *_model = nullptr;
};
