/*
 * Three test doubles implement the settings, logger and utilities interfaces so the code under
 * test runs without real services. The logger and the utilities keep what they receive in public
 * lists that a test reads afterwards. The settings answer with constants, except for displayDelta
 * and version2Printer, which a test may assign before the call. Each object holds its own state,
 * so a freshly constructed instance starts with empty lists.
 */
#pragma once

#include "IBroltSettings.h"
#include "IMeasurementLogger.h"
#include "IUtilities.h"

#include <QStringList>

// Stand-ins for the services the profile wrappers are handed: they record what they are told
// and answer with defaults the tests set.

class RecordingMeasurementLogger : public IMeasurementLogger
{
public:
    void write(const QString &text) override { lines.append(text); }
    void writeWithNoLineEnding(const QString &text) override { lines.append(text); }
    // The first argument is dropped, so a test sees only the text and cannot tell message from
    // error.
    void message(const QString &, const QString &text) override { lines.append(text); }
    void error(const QString &, const QString &text) override { lines.append(text); }
    // Entries are kept in call order. Both write and writeWithNoLineEnding add a whole entry, so
    // no text is ever joined onto a previous line.
    QStringList lines;
};

class FakeSettings : public IBroltSettings
{
public:
    // Returns the caller's default for any key, and setValue below stores nothing, so a value that
    // is set is never read back.
    bool getValue(const QString &, bool defaultValue) override { return defaultValue; }
    void setValue(const QString &, bool) override { }
    bool isNoDeviceIgnored() override { return false; }
    bool isNoTESSOM2Connected() override { return false; }
    bool isTESSOM2DemoMode() override { return false; }
    bool isDataGenerationSkipped() override { return false; }
    bool isCmykPrinterProfilingAllowed() override { return true; }
    int getMaxDeltaEBetweenPatches() override { return 0; }
    int getMaxDeltaEVerificationPrint() override { return 0; }
    int getMaxDeltaEVerificationDisplay() override { return 0; }
    // Only this getter and isVersion2PrinterProfile read fields; every other answer is fixed.
    int getDisplayDelta() override { return displayDelta; }
    int getProjectorAlignmentMaxDeltaE() override { return 0; }
    int getProjectorWhitePointLightness() override { return 0; }
    QString getHostValue() override { return {}; }
    bool isUsingBroltDevice() override { return false; }
    bool isProjectorProfilingAllowed() override { return false; }
    bool isPhotoEnabled() override { return false; }
    bool isVersion2PrinterProfile() override { return version2Printer; }
    // Writes the field that isVersion2PrinterProfile reads, so this flag round-trips, unlike the
    // display flag below.
    void setVersion2PrinterProfile(bool value) override { version2Printer = value; }
    bool isVersion2DisplayProfile() override { return false; }
    void setVersion2DisplayProfile(bool) override { }
    void setGamma(eGamma) override { }
    eGamma getGamma() override { return Gamma22; }
    double getDeltaForPuckOffScreen() override { return 0.0; }
    void setTargetLuminosity(bool) override { }
    bool isTargetLuminosityEnabled() override { return false; }
    QString getUpdateURL() override { return {}; }
    eGamma configureDefaultGamma() override { return Gamma22; }
    QString getCalibrationMatrixURL() override { return {}; }
    bool isCalibrationMatrixDownloaded() override { return false; }
    void setCalibrationMatrixDownloaded(bool) override { }
    int getSettleTime() override { return 0; }

    // A test assigns this directly to change what getDisplayDelta returns; it stays 2 otherwise.
    int displayDelta = 2;
    bool version2Printer = false;
};

class FakeUtilities : public IUtilities
{
public:
    // Returns 0.0 for any pair of patches, so code comparing measurements sees no difference
    // between them.
    double calculateDeltaE(const PatchMeasurementData &, const PatchMeasurementData &) override
    {
        return 0.0;
    }
    double calculateDeltaEforCollection(
        const QList<PatchMeasurementData> &, const QList<PatchMeasurementData> &) override
    {
        return 0.0;
    }
    // The text comes back unchanged, with nothing removed or trimmed.
    QString removeInvalidCharacters(const QString &text) override { return text; }
    QString removeInvalidCharactersAndTrim(const QString &text) override { return text; }
    QString getAppDir(bool) override { return {}; }
    QString getAppDataFolder() override { return {}; }
    QString getLogFolder() override { return {}; }
    QString getLABProfileNameFullPath() override { return {}; }
    int getOSVersion() override { return 0; }
    SolutionEnum getAppFlavor() override { return SolutionTintoroDisplay; }
    QString getApplicationName() override { return {}; }
    MeasurementDevice getDeviceSupported() override { return DeviceKeloD3; }
    QString getLabProfilePath() override { return {}; }
    QString getCMYKProfilePath() override { return {}; }
    QString getRgbProfilePath() override { return {}; }
    QString getAppLevelUrlAbbreviation() override { return {}; }
    QString getVersionNumber() override { return {}; }
    QString getMarskVersionNumber() override { return {}; }
    QString getUpdateUrl() override { return {}; }
    QString getHelpUrl() override { return {}; }
    QString getHost() override { return {}; }
    void activateScreenSaver() override { }
    void deactivateScreenSaver() override { }
    AppVersion getApplicationVersion() override { return AppVersion(0, 0, 0, 0); }
    // The title and the flag are discarded. Text and parent are appended together, so messages[i]
    // and parents[i] always come from the same call; a null parent is stored as is.
    void showMessageBox(const QString &, const QString &text, bool, QWidget *parent) override
    {
        messages.append(text);
        parents.append(parent);
    }
    void launchBrowserWithUrl(const QString &) override { }
    void playSound(SoundStatus) override { }
    bool isAeroEnable() override { return false; }
    void enableAero(bool) override { }
    bool isWin7OrLater() override { return false; }
    void saveAeroState() override { }
    void restoreAeroState() override { }
    void processAllEvents() override { }
    void ensureTrayRunning() override { }

    QStringList messages;
    QList<QWidget *> parents;
};
