/*
 * Declares an abstract service interface with only pure virtual members and no state. Callers
 * reach through it for colour differences between readings, text cleaning, folder and profile
 * paths, application identity and version, web addresses, message boxes, sounds, screen-saver and
 * Aero settings, and pumping of pending events.
 */
#pragma once

#include "AppVersion.h"
#include "CommonTypes.h"

#include <QList>
#include <QString>

// Only declared, since the interface takes these by reference or pointer and never needs their
// definitions.
class PatchMeasurementData;
class QWidget;

// The sound cues that playSound takes; each value is fixed explicitly, so reordering the entries
// does not change it.
enum SoundStatus {
    SoundNextMeasurement = 0,
    SoundCalibrationFailed = 1,
    SoundCalibrationStarted = 2,
    SoundOpenLid = 3
};

// Paths, edition code, colour differences, message boxes, addresses, sounds and event pumping.
class IUtilities
{
public:
    // Virtual so that an implementation deleted through an IUtilities pointer runs its own
    // destructor.
    virtual ~IUtilities() = default;

    virtual double calculateDeltaE(
        const PatchMeasurementData &first, const PatchMeasurementData &second)
        = 0;
    // Takes two whole lists of readings and returns a single difference for the pair of
    // collections.
    virtual double calculateDeltaEforCollection(
        const QList<PatchMeasurementData> &first, const QList<PatchMeasurementData> &second)
        = 0;
    virtual QString removeInvalidCharacters(const QString &text) = 0;
    virtual QString removeInvalidCharactersAndTrim(const QString &text) = 0;
    virtual QString getAppDir(bool paletteApplication) = 0;
    virtual QString getAppDataFolder() = 0;
    virtual QString getLogFolder() = 0;
    virtual QString getLABProfileNameFullPath() = 0;
    virtual int getOSVersion() = 0;
    virtual SolutionEnum getAppFlavor() = 0;
    virtual QString getApplicationName() = 0;
    virtual MeasurementDevice getDeviceSupported() = 0;
    virtual QString getLabProfilePath() = 0;
    virtual QString getCMYKProfilePath() = 0;
    virtual QString getRgbProfilePath() = 0;
    virtual QString getAppLevelUrlAbbreviation() = 0;
    virtual QString getVersionNumber() = 0;
    virtual QString getMarskVersionNumber() = 0;
    virtual QString getUpdateUrl() = 0;
    virtual QString getHelpUrl() = 0;
    virtual QString getHost() = 0;
    virtual void activateScreenSaver() = 0;
    virtual void deactivateScreenSaver() = 0;
    virtual AppVersion getApplicationVersion() = 0;
    virtual void showMessageBox(
        const QString &title, const QString &text, bool learnMore, QWidget *parent)
        = 0;
    virtual void launchBrowserWithUrl(const QString &url) = 0;
    virtual void playSound(SoundStatus status) = 0;
    virtual bool isAeroEnable() = 0;
    virtual void enableAero(bool enable) = 0;
    virtual bool isWin7OrLater() = 0;
    virtual void saveAeroState() = 0;
    virtual void restoreAeroState() = 0;
    virtual void processAllEvents() = 0;
    virtual void ensureTrayRunning() = 0;
};
