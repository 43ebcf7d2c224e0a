#pragma once

#include <QObject>
#include <QStringList>

class IDeviceProfileRecordManager;

// Judges from the per-device records what the user should profile next.
class WelcomeScreenModel : public QObject
{
    Q_OBJECT
public:
    explicit WelcomeScreenModel(IDeviceProfileRecordManager &manager);

    // The display program never opens the welcome dialog at start-up.
    bool shouldShowPage();
    void setShowWelcomeScreen(bool show);
    // 0 nothing recorded, 1 printers only, 2 displays only, 3 both.
    int checkProfileStatus();
    QStringList getDisplayWithExpiredProfilesNames();

private:
    IDeviceProfileRecordManager &_manager;
};
