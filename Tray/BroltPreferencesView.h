#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"
#include "DisplayProfileReminderPeriodMapper.h"

#include <QDialog>
#include <QRect>

#include <memory>

namespace Ui {
class BroltPreferences;
}
class BroltPreferencesModel;

// The Preferences dialog of one display, shown on that display. Every display's dialog is
// whole: the OK and Cancel of any of them apply to, or dismiss, every display's dialog. Nothing
// reaches the model before a dialog is accepted.
class BroltPreferencesView : public QDialog
{
    Q_OBJECT
public:
    BroltPreferencesView(BroltPreferencesModel *model, QWidget *parent = nullptr);
    ~BroltPreferencesView() override;

    void setDisplayPosition(int position);
    // Which display the dialog is for and where it is on the desktop; `stacked` dialogs before
    // this one share that area, so this one is set off from them. The dialog goes on the screen
    // the display is painted through; with none, on the screen the area lies on, and with an
    // empty area, on the screen of the display's position.
    void setDisplayArea(int displayId, const QRect &area, int stacked = 0);
    void setEdition(SolutionEnum edition) { _edition = edition; }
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
    void placeOnDisplay();

    std::unique_ptr<Ui::BroltPreferences> _ui;
    BroltPreferencesModel *_model;
    int _position = 0;
    int _displayId = -1;
    QRect _area;
    int _stacked = 0;
    SolutionEnum _edition = SolutionNone;
};
