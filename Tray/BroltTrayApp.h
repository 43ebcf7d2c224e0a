#pragma once

#include "CommonTypes.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QWidget>

class BroltNotification;
class BroltPreferencesModel;
class BroltPreferencesView;
class BroltTrayAppHelper;
class BroltTrayLogger;
class DisplayCreatorThread;
class IAmbientLightAwareSensorManagerEvents;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The tray program: a widget that is never shown and owns the tray icon, its menus, the
// re-profile reminders and their notification, and one preferences model and dialog per display.
class BroltTrayApp : public QWidget
{
    Q_OBJECT
public:
    // Re-profile state of one display and of the tray.
    enum ReprofileState { ReprofileCurrent = 1, ReprofileNeeded = 3 };

    // Neither object is owned; both outlive the tray object.
    BroltTrayApp(BroltTrayAppHelper *helper, BroltTrayLogger *logger);
    ~BroltTrayApp() override;

    // Builds everything; false when the program's name belongs to no known edition.
    virtual bool init();

    // The edition and instrument model that a program name stands for; false for none.
    static bool detectSolution(
        const QString &bundleName, SolutionEnum &edition, MeasurementDevice &device);
    static void getSolutionNames(QString &domain, QString &name, SolutionEnum edition);
    static QString versionString(SolutionEnum edition);
    static QString balloonTitleFor(SolutionEnum edition);
    static QStringList iconFileNames(SolutionEnum edition);
    // A display record's state for a profile made at `created` with a reminder of `days`.
    static int getReprofileState(const QDateTime &created, int days);
    static int readSampleCount();

    SolutionEnum edition() const { return _edition; }
    MeasurementDevice trayDevice() const { return _trayDevice; }
    int reprofileState() const { return _reprofileState; }
    QStringList displaysNeedingProfile() const { return _reprofileDisplayNames; }
    int ambientSampleCount() const { return _ambientSamples; }
    QSystemTrayIcon *trayIcon() const { return _trayIcon; }
    QList<QIcon> icons() const { return _icons; }
    QList<BroltPreferencesModel *> preferencesModels() const { return _models; }
    QList<BroltPreferencesView *> preferencesViews() const { return _views; }
    BroltNotification *notificationWindow() const { return _notification; }
    IAmbientLightAwareSensorManagerEvents *sensor() const { return _sensor; }
    DisplayCreatorThread *creatorThread() const { return _creatorThread; }
    bool isMeasurementInProgress() const { return _measurementInProgress; }

    bool checkDisplays();
    virtual int getReminderDays(const QString &displayName);
    void updateStatusIcon();
    virtual void updateReprofileStatus();
    QString balloonTitle() const;
    QString reprofileMessages() const;
    void showReprofileBalloon();
    QString displayNameOrDefault(const QString &name);
    void rebuildPrinterProfileMap();
    QMap<QString, QString> printerProfiles() const { return _printerProfiles; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onInitialCheck();
    void onCheckDisplays();
    virtual void showNotification(const QString &title, const QString &text, int hideAfterMs);
    void showNotification(const QString &title, const QString &text);
    void hideNotification();
    void systemTrayClicked();
    void reProfilingStatusAction();

    void launchDisplayCalibration();
    void contactUs();
    void launchPreferences();
    void saveViewState();
    void dismissViews();
    void updatePrinterMenu();
    void setPrinterProfileAction(QAction *action);
    void launchPrinterCalibration() { }
    void launchPhotoCalibration() { }
    void launchCreateFernwick() { }
    void launchPalettes() { }

    virtual void onMeasureAmbientLightNow();
    void onMeasurementStarted();
    void onReceiveMeasurement(float lux);
    void onModelStartedMeasurement(BroltPreferencesModel *model);
    void onModelFinishedMeasuring(BroltPreferencesModel *model);
    void onAmbientChanged(BroltPreferencesModel *model);
    void onReProfileAll(double lux);
    void onUpdatedProfileWithAmbientStarted(int displayId);
    void onUpdatedProfileWithAmbientFinished(bool success, int displayId);
    void onProfileRebuildOutcome(int displayId, int outcome);
    void onDeviceStatusChanged();
    void onMainAppFinished();
    void reGenProfilingStatusAction();
    void showAmbientChangeBalloon();

protected:
    // Called just before the sensor is connected.
    virtual void beforeSensorConnected() { }
    virtual void buildDisplayModels();
    // The sensor of this edition's instrument; the tray owns it. Null for none.
    virtual IAmbientLightAwareSensorManagerEvents *makeSensor();

    void createAmbientSensor();
    bool updateAmbientAvailability();
    void rebuildAmbientSettings();
    void updateAmbientMenu();

private:
    void loadIcons();
    void createActions();
    void buildMenus();
    QAction *informationAction(const QString &text, bool visible);
    static bool sameActions(const QList<QAction *> &a, const QList<QAction *> &b);
    void replaceMenuEntries(QMenu *menu, const QList<QAction *> &entries, QAction *kept);
    void logError(const QString &source, const QString &message);
    // The rebuild the user asked for ends without a reading: the entry comes back and the user
    // learns why nothing was rebuilt.
    void endRebuildWithoutReading();
    void reportRebuilds();
    QString modelDisplayName(int displayId) const;

    BroltTrayAppHelper *_helper;
    BroltTrayLogger *_logger;
    IAmbientLightAwareSensorManagerEvents *_sensor = nullptr;
    QList<QIcon> _icons;
    int _ambientSamples = 10;
    QList<BroltPreferencesView *> _views;
    QList<BroltPreferencesModel *> _models;
    BroltNotification *_notification = nullptr;
    QSet<BroltPreferencesModel *> _rebuildingModels;
    QSet<BroltPreferencesModel *> _measuringModels;

    QTimer *_initialCheckTimer = nullptr;
    QTimer *_displayCheckTimer = nullptr;
    QTimer *_ambientPacer = nullptr;
    // Ends the wait for a reading that never comes, so that monitoring goes on.
    QTimer *_readingTimeout = nullptr;
    DisplayCreatorThread *_creatorThread = nullptr;

    QAction *_preferencesAction = nullptr;
    QAction *_contactAction = nullptr;
    QAction *_launchDisplayAction = nullptr;
    QAction *_profilePrinterAction = nullptr;
    QAction *_launchPhotoAction = nullptr;
    QAction *_createFernwickAction = nullptr;
    QAction *_createPaletteAction = nullptr;
    QAction *_showMessagesAction = nullptr;
    QAction *_hideMessagesAction = nullptr;
    QAction *_versionAction = nullptr;
    QAction *_exitAction = nullptr;
    QAction *_rebuildAction = nullptr;
    QAction *_anchorAction = nullptr;
    QAction *_ambientMenuAction = nullptr;
    QMenu *_trayMenu = nullptr;
    QMenu *_printerMenu = nullptr;
    QMenu *_reminderMenu = nullptr;
    QMenu *_ambientMenu = nullptr;
    QSystemTrayIcon *_trayIcon = nullptr;

    bool _balloonIsAmbient = false;
    // The notification reports what happened; a click only closes it.
    bool _balloonIsReport = false;
    // The user's rebuild waits for the main display's reading.
    bool _rebuildReadingPending = false;
    bool _userRebuild = false;
    // Display ID and outcome of each profile of the running rebuild, in order.
    QList<QPair<int, int>> _rebuildOutcomes;
    SolutionEnum _edition = SolutionNone;
    int _reprofileState = ReprofileCurrent;
    QStringList _reprofileDisplayNames;
    QMap<QString, QString> _printerProfiles;
    // Description to file name: the menu shows descriptions, the applications need the file.
    QMap<QString, QString> _printerProfileFiles;
    MeasurementDevice _trayDevice = DeviceNone;
    bool _initialCheckDone = false;
    bool _measurementInProgress = false;
    int _unnamedDisplays = 0;
    QString _deviceMessage;

    const QString _profileReminderText;
    const QString _ambientMonitoringText;
    const QString _measureAndRebuildText;
    const QString _updateInProgressText;
};
