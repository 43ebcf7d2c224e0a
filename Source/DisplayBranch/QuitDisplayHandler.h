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
    // None is owned.
    QuitDisplayHandler(DisplayBranchData *branchData, IDisplayProfileManager *profileManager,
        IDisplayUtility *displayUtility, DisplayOriginals *originals = nullptr);

public slots:
    void aboutToQuit();

private:
    DisplayBranchData *_branchData;
    IDisplayProfileManager *_profileManager;
    IDisplayUtility *_displayUtility;
    DisplayOriginals *_originals;
};
