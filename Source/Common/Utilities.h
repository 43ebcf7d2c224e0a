/*
 * Declares the program's shared helper object, a QObject that also implements IUtilities. It
 * covers colour differences of measured patches, text cleaning, folders and profile paths, the
 * program's name, version and web addresses, sound cues, screen-saver and Aero control, event
 * pumping and the tray process check. The object holds the settings store it is given, cached
 * paths and one sound effect per status. It also keeps two timers: one keeps reporting the user as
 * active while the screen saver is blocked, the other takes in events between explicit pumps. A
 * few lookups are static, so they work without an instance.
 */
#pragma once

#include "IUtilities.h"

#include <QMap>
#include <QObject>

#include <functional>

class BroltSettings;
class QSoundEffect;
class QTimer;

// Declared here and defined once in a source file, so every unit that includes this header shares
// one copy of these texts.
extern const QString PRIMARY_MONITOR_TAG;
extern const QString INITIAL_DEVICE_STATUS_MESSAGE;
extern const QString CMYK_PRINTER_STATUS_MESSAGE;

class Utilities : public QObject, public IUtilities
{
    Q_OBJECT
public:
    // Fixed names of profiles, folders, programs and sounds; their values are set in the source
    // file.
    static const QString LAB_PROFILE;
    static const QString RGB_PROFILE;
    static const QString CMYK_PROFILE;
    static const QString PROFILE_FOLDER;
    static const QString TINTORO_APP_NAME;
    static const QString VELMORA_APP_NAME;
    static const QString VARNEX_DIRECTORY;
    static const QString APP_DIRECTORY_PAVKO_DISPLAY;
    static const QString SOUND_FOLDER;
    static const QString SOUND_CALIBRATION_STARTED;
    static const QString SOUND_CALIBRATION_FAILED;
    static const QString SOUND_OPENLID;
    static const QString SOUND_NEXT_MEASUREMENT;
    static const QString TRAY_PROCESS_NAME;
    // 30000 ms, so by default the user is reported active every 30 seconds; it seeds
    // _userActivityInterval until setUserActivityInterval replaces it.
    static const int USER_ACTIVITY_INTERVAL_MS = 30000;

    // Takes ownership of the settings store.
    explicit Utilities(BroltSettings *settings, QObject *parent = nullptr);
    ~Utilities() override;

    static Utilities *getInstance();

    double calculateDeltaE(
        const PatchMeasurementData &first, const PatchMeasurementData &second) override;
    double calculateDeltaEforCollection(const QList<PatchMeasurementData> &first,
        const QList<PatchMeasurementData> &second) override;
    QString removeInvalidCharacters(const QString &text) override;
    QString removeInvalidCharactersAndTrim(const QString &text) override;
    QString getAppDir(bool paletteApplication) override;
    QString getAppDataFolder() override;
    QString getLogFolder() override;
    QString getLABProfileNameFullPath() override;
    int getOSVersion() override;
    SolutionEnum getAppFlavor() override;
    QString getApplicationName() override;
    MeasurementDevice getDeviceSupported() override;
    QString getLabProfilePath() override;
    QString getCMYKProfilePath() override;
    QString getRgbProfilePath() override;
    QString getAppLevelUrlAbbreviation() override;
    QString getVersionNumber() override;
    QString getMarskVersionNumber() override;
    QString getUpdateUrl() override;
    QString getHelpUrl() override;
    QString getHost() override;
    void activateScreenSaver() override;
    void deactivateScreenSaver() override;
    AppVersion getApplicationVersion() override;
    void showMessageBox(
        const QString &title, const QString &text, bool learnMore, QWidget *parent) override;
    void launchBrowserWithUrl(const QString &url) override;
    void playSound(SoundStatus status) override;
    bool isAeroEnable() override;
    void enableAero(bool enable) override;
    bool isWin7OrLater() override;
    void saveAeroState() override;
    void restoreAeroState() override;
    void processAllEvents() override;
    void ensureTrayRunning() override;

    // Virtual, so a derived class can replace how processes are counted and which locale is read.
    virtual int numInstancesOfProcessRunning(const QString &name);
    virtual QString getLocale();

    // The sound file of a status; empty for other values or without the program's folder.
    QString getSoundPath(SoundStatus status) const;

    // How often the screen-saver block reports the user as active, and how it does so.
    void setUserActivityInterval(int milliseconds);
    // The reporter is taken by value and stored in _userActivityReporter, so a temporary lambda
    // may be passed.
    void setUserActivityReporter(std::function<void()> reporter);
    // How often the event loop takes in the device framework's answers between the explicit
    // processAllEvents calls; 0, the default, leaves that to the device wrappers' own pumps.
    void setEventPumpInterval(int milliseconds);

    // Static helpers that can be called before, or without, an instance.
    static void XSysSleep(unsigned long milliseconds);
    static SolutionEnum appFlavor();
    static MeasurementDevice deviceSupported();
    static QString applicationName();
    QString getShortLocalName();
    QString getTwoLetterLanguageCode();
    // Makes the one folder (not its parents); true when it exists afterwards.
    static bool createDirIfDoesNotExist(const QString &path);
    bool pingVarnexServer();

private:
    QString constructUrl(const QString &base);
    static QString operatingSystemLocale();
    void reportUserActivity();

    BroltSettings *_settings;
    QString _labProfilePath;
    QString _rgbProfilePath;
    QString _cmykProfilePath;
    QString _calibrateApplicationPath;
    QString _paletteApplicationPath;
    QString _applicationFolderName;
    // Both maps are keyed by sound status: the file path of each cue, and the effect object that
    // plays it, held as a raw pointer.
    QMap<SoundStatus, QString> _soundPaths;
    QMap<SoundStatus, QSoundEffect *> _soundEffects;
    // Both Aero flags start false.
    bool _aeroEnabled = false;
    bool _savedAeroState = false;
    // Starts at 5 until something sets it.
    int _osVersion = 5;
    // Both timers stay null until created; an event-pump interval of 0 means no pump timer is
    // wanted.
    QTimer *_screenSaverTimer = nullptr;
    QTimer *_eventPumpTimer = nullptr;
    // Starts at the 30-second default.
    int _userActivityInterval = USER_ACTIVITY_INTERVAL_MS;
    std::function<void()> _userActivityReporter;
};
