#pragma once

#include "DeviceProfileTypes.h"
#include "DisplayProfileReminderPeriodMapper.h"

#include <QDialog>

#include <memory>

namespace Ui {
class BroltPreferences;
}
class BroltPreferencesModel;

// The Preferences dialog of one display. The first display's dialog carries the buttons; its
// OK and Cancel apply to, or dismiss, every display's dialog. Nothing reaches the model before
// the first dialog is accepted.
class BroltPreferencesView : public QDialog
{
    Q_OBJECT
public:
    BroltPreferencesView(BroltPreferencesModel *model, QWidget *parent = nullptr);
    ~BroltPreferencesView() override;

    void setDisplayPosition(int position);
    void showPreferences();
    void setAmbientGroupEnabled(bool enabled);
    void onAllAccepted();
    void onAllRejected();

signals:
    void sgReprofileReminderAccepted(bool enabled, DisplayProfileReminderPeriod period);
    void sgAmbientLightMonitoringChanged(
        bool enabled, bool automatic, AmbientLightReminderPeriod period);

public slots:
    void onModelChanged();

private slots:
    void onProfileSaveReminderChkBoxToggled(bool checked);
    void onReprofileIntervalChanged(int index);
    void on_enableAmbientLightChkBox_toggled(bool checked);
    void on_rdoAutomaticallyCorrectForAmbient_toggled(bool checked);
    void on_rdoNotifyAboutAmbientChanges_toggled(bool checked);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setControlsFromModel();
    void setReminderControls(bool enabled, int period);
    void setAmbientControls(bool enabled, bool automatic, int period);
    void updateAmbientControlsFromWidgets();

    std::unique_ptr<Ui::BroltPreferences> _ui;
    BroltPreferencesModel *_model;
    int _position = 0;
};
