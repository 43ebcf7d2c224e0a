#include "QuitDisplayHandler.h"

#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "IDisplayProfileManager.h"
#include "IDisplayUtility.h"
#include "PowerAwareApplication.h"
#include "Utilities.h"
#include "VessondDDCCalibratorThread.h"

QuitDisplayHandler::QuitDisplayHandler(DisplayBranchData *branchData,
    IDisplayProfileManager *profileManager, IDisplayUtility *displayUtility,
    DisplayOriginals *originals)
    : QObject(nullptr)
    , _branchData(branchData)
    , _profileManager(profileManager)
    , _displayUtility(displayUtility)
    , _originals(originals)
{ }

void QuitDisplayHandler::aboutToQuit()
{
    Utilities::getInstance()->activateScreenSaver();
    if (PowerAwareApplication *application = PowerAwareApplication::instance())
        application->enableSleep();
    if (_originals) {
        // A saved and activated profile is the display's original by now.
        _originals->restoreAll();
        // A slow monitor does not hold the program's end: what it has not taken by then waits
        // in the record for the next start.
        // Once they are back, the record and the measuring profile go too.
        const bool finished = _originals->finishControls(_controlsWaitMs, _controlsGraceMs);
        // With nothing left to write no one halted the library: a run still in it (on a slow
        // monitor) would hold the program's end.
        VessondDDCCalibratorThread::haltIfBusy();
        if (finished)
            _originals->restoreAll();
        _originals->noteRunEnded();
        return;
    }
    if (!_branchData || !_profileManager)
        return;
    // At exit nothing is reported: the display keeps what the system gives it.
    if (_profileManager->isNewProfileStored()) {
        _profileManager->restoreNewProfile(_branchData->monitorIndex(), {});
    } else if (_profileManager->isOriginalProfileStored() && _displayUtility) {
        QString errorText;
        _displayUtility->installProfileAndSetDisplayLuts(
            _branchData->originalProfilePath, _branchData->monitorIndex(), true, errorText);
    }
}
