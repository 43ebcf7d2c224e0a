/*
 * Declares the application's settings object. It holds the store key names and the settle-time
 * range, the interface getters and setters backed by a QSettings store, a few extras for update
 * checks and the contrast ratio, and a lazily created shared instance. Every getter reads the
 * store on each call, so no value is cached in the object.
 */
#pragma once

#include "IBroltSettings.h"

#include <QDateTime>
#include <QObject>
#include <QSettings>

#include <memory>

class BroltSettings : public QObject, public IBroltSettings
{
public:
    static const QString IGNORE_NO_DEVICE_KEY;
    static const QString IGNORE_NO_TESSOM2_DEVICE_KEY;
    static const QString TESSOM2_DEMO_MODE_KEY;
    static const QString SKIP_DATA_GENERATION_KEY;
    static const QString ALLOW_CMYK_PRINTER_PROFILING_KEY;
    static const QString ALLOW_PROJECTOR_PROFILING_KEY;
    static const QString PERFORM_DDC_CHECKING_KEY;
    static const QString TINTORO_PHOTO_SETTINGS_KEY;
    static const QString MAX_DELTA_E_PROJECTOR_KEY;
    static const QString MIN_PROJECTOR_WHITE_LIGHTNESS_KEY;
    static const QString MAX_DELTA_E_BETWEEN_PATCHES_KEY;
    static const QString MAX_DELTA_E_VERIFICATION_PRINT_KEY;
    static const QString MAX_DELTA_E_VERIFICATION_DISPLAY_KEY;
    static const QString SERVER_HOST;
    static const QString MAX_DELTA_E_DISPLAY_KEY;
    static const QString USE_BROLT_DEVICE_KEY;
    static const QString PRINTER_PROFILE_VERSION_TWO_KEY;
    static const QString DISPLAY_PROFILE_VERSION_TWO_KEY;
    static const QString DISPLAY_ENABLE_TARGET_LUMINOSITY_KEY;
    static const QString GAMMA_KEY;
    static const QString DEFAULT_DELTA_ONDRA_PUCK_OFF_SCREEN;
    static const QString SETTINGS_KEY_UPDATE_URL;
    static const QString DEFAULT_UPDATE_URL;
    static const QString SETTINGS_KEY_CALIBRATION_MATRIX_URL;
    static const QString DEFAULT_CALIBRATION_MATRIX_URL;
    static const QString SETTINGS_KEY_CALIBRATION_MATRIX_DOWNLOADED;
    static const QString SETTINGS_SETTLE_TIME;
    // Used both as the value initSettings writes and as the fallback for a missing or out-of-range
    // stored settle time.
    static const int DEFAULT_SETTLE_TIME = 100;
    static const int MAXIMUM_SETTLE_TIME = 60000;
    static const QString SETTINGS_CONTRAST_RATIO;
    static const QString SETTINGS_CHECK_UPDATES_AT_STARTUP;
    static const QString SETTINGS_LAST_CHECK_UPDATE;

    // Curve names stored under GAMMA_KEY; getGamma also accepts the numbers 1.8 and 2.2 stored
    // under that key.
    static const QString GAMMA_18;
    static const QString GAMMA_20;
    static const QString GAMMA_22;
    static const QString GAMMA_SRGB;

    // Holds three placeholders filled with year, month and day, the order lastCheckUpdate expects.
    static const QString dateTimeFormat;

    // Opens the store and writes the defaults of the keys that must exist.
    explicit BroltSettings(QObject *parent = nullptr);
    ~BroltSettings() override;

    // Reads a boolean under any key, with the caller's fallback for a missing key; setValue writes
    // it as 1 or 0.
    bool getValue(const QString &key, bool defaultValue) override;
    void setValue(const QString &key, bool value) override;
    bool isNoDeviceIgnored() override;
    bool isNoTESSOM2Connected() override;
    bool isTESSOM2DemoMode() override;
    bool isDataGenerationSkipped() override;
    bool isCmykPrinterProfilingAllowed() override;
    int getMaxDeltaEBetweenPatches() override;
    int getMaxDeltaEVerificationPrint() override;
    int getMaxDeltaEVerificationDisplay() override;
    int getDisplayDelta() override;
    int getProjectorAlignmentMaxDeltaE() override;
    int getProjectorWhitePointLightness() override;
    QString getHostValue() override;
    bool isUsingBroltDevice() override;
    bool isProjectorProfilingAllowed() override;
    bool isPhotoEnabled() override;
    bool isVersion2PrinterProfile() override;
    void setVersion2PrinterProfile(bool value) override;
    bool isVersion2DisplayProfile() override;
    void setVersion2DisplayProfile(bool value) override;
    void setGamma(eGamma gamma) override;
    eGamma getGamma() override;
    double getDeltaForPuckOffScreen() override;
    void setTargetLuminosity(bool value) override;
    bool isTargetLuminosityEnabled() override;
    QString getUpdateURL() override;
    eGamma configureDefaultGamma() override;
    QString getCalibrationMatrixURL() override;
    bool isCalibrationMatrixDownloaded() override;
    void setCalibrationMatrixDownloaded(bool value) override;
    // Milliseconds, 0..MAXIMUM_SETTLE_TIME; a stored value outside that gives the default.
    int getSettleTime() override;

    double getContrastRatio();
    bool checkUpdatesAtStartup();
    void setCheckUpdatesAtStartup(bool value);
    // Sets the date of `dateTime` (keeping its time of day) from the stored check date;
    // false, leaving it unchanged, when nothing readable is stored.
    bool lastCheckUpdate(QDateTime &dateTime);
    void setLastCheckUpdate();

    // Returns the shared instance, made on the first call and owned by no parent.
    static BroltSettings *getInstance();

private:
    void initSettings();
    // Parses the decimal integer after the first '=' of one "name=value" field; on failure it
    // returns false and leaves `value` unchanged.
    static bool getIntValue(const QString &part, int &value);

    // Opened in the constructor from SettingsStore::open and owned here, so it is closed together
    // with this object.
    std::unique_ptr<QSettings> _settings;
};
