#pragma once

#include <QObject>

class DisplayBranchData;
class DisplayOriginals;
class IDisplayProfileManager;
class IDisplayUtility;

// Puts the machine back in order when the program quits: the screen saver and sleep are
// allowed again and the display gets a proper profile back, the run's new one if it was
// installed, else the one it had before the run. With the program's owner of the displays'
// originals, every display the program touched gets its own state back.
class QuitDisplayHandler : public QObject
{
    Q_OBJECT
public:
    // How long the end of the program waits for monitor controls to go back, and after asking
    // the writing to stop; together well below the 10 s a user waits for a closed program.
    static const int CONTROLS_WAIT_MS = 4000;
    static const int CONTROLS_GRACE_MS = 2000;

    // None is owned.
    QuitDisplayHandler(DisplayBranchData *branchData, IDisplayProfileManager *profileManager,
        IDisplayUtility *displayUtility, DisplayOriginals *originals = nullptr);

    // Tests shorten the waits.
    void setControlsWaits(int waitMs, int graceMs)
    {
        _controlsWaitMs = waitMs;
        _controlsGraceMs = graceMs;
    }

public slots:
    void aboutToQuit();

private:
    DisplayBranchData *_branchData;
    IDisplayProfileManager *_profileManager;
    IDisplayUtility *_displayUtility;
    DisplayOriginals *_originals;
    int _controlsWaitMs = CONTROLS_WAIT_MS;
    int _controlsGraceMs = CONTROLS_GRACE_MS;
};
