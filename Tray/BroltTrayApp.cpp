/*
 * Runs the tray: it finds its edition and instrument from the program's name, scopes the settings
 * store, and gives each online display a BroltPreferencesModel and dialog wired to this object and
 * to a shared DisplayCreatorThread. A one-shot initial check, then a repeating one, read the
 * displays' records in the settings store to set the status icon, the reminder submenu and the
 * re-profile notifications. While models take ambient readings, a pacer and a reading timeout
 * throttle the sensor's requests. The rebuild entry has the id-0 display's model measure, the
 * thread rebuilds every display, and the outcomes go out in one notification. init creates every
 * timer, action, menu and model, so it must run before anything else.
 */
#include "BroltTrayApp.h"

#include "AppModel.h"
#include "BroltNotification.h"
#include "BroltPreferencesModel.h"
#include "BroltPreferencesView.h"
#include "BroltTrayAppHelper.h"
#include "BroltTrayLogger.h"
#include "DerizTolvexter.h"
#include "DeviceAmbientLightAwareSensorManagerEvents.h"
#include "DisplayCreatorThread.h"
#include "FileUtility.h"
#include "IAmbientLightAwareSensorManagerEvents.h"
#include "IDisplayList.h"
#include "IProcesses.h"
#include "Logger.h"
#include "OutsideText.h"
#include "ProfileMonitorSDKWrapper.h"
#include "QtUnicodeUtil.h"
#include "ReprofileSchedule.h"
#include "SettingsStore.h"
#include "SystemServices.h"
#include "TrayIntervals.h"
#include "Utilities.h"
#include "VnxDisplayList.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {
// This group holds one child group per display name; checkDisplays, updateReprofileStatus and
// updateAmbientMenu walk its children.
const QString kDisplaysGroup = QStringLiteral("Devices/Displays");
const QString kDisplayConnected = QStringLiteral("DisplayConnected");
const QString kDisplayType = QStringLiteral("DisplayType");
const QString kProfileCreatedDate = QStringLiteral("ProfileCreatedDate");
const QString kReminder = QStringLiteral("Reminder");
// A true value means the messages are off: createActions then shows the Show entry, and the
// balloons are shown only while the Hide entry is visible. reProfilingStatusAction flips it.
const QString kShowReprofilingMessage = QStringLiteral("MenuIconShowReProfilingMessage");
// When this key is missing, readSampleCount gives 10 samples per check.
const QString kSampleCount = QStringLiteral("NumberOfSamplesForAmbientMonitoring");
// Both keys are written to the family store when a printer profile is chosen: the profile's
// description and its color space.
const QString kPrintProfile = QStringLiteral("PrintProfile");
const QString kPrintProfileColorSpace = QStringLiteral("PrintProfileColorSpace");
// getSolutionNames uses the partner domain only for SolutionTintoroMorwen.
const QString kMakerDomain = QStringLiteral("varnex.example");
const QString kPartnerDomain = QStringLiteral("morwen.example");
// What the system's application lookup answers for a program it cannot find.
const int kApplicationNotFound = -10814;

// Maps a substring of the application name to the edition and to the measuring device whose sensor
// the tray uses.
struct EditionName
{
    const char *substring;
    SolutionEnum edition;
    MeasurementDevice device;
};

// Tested in this order; the first substring the program's name holds decides.
const EditionName kEditionNames[] = {
    {"Photo", SolutionTintoroPhoto, DeviceBrolt},
    {"Velden", SolutionTintoroVelden, DeviceBrolt},
    {"Quarro", SolutionTintoroQuarro, DeviceKeloDisplayAlt},
    {"KeloProCalAppTray", SolutionKeswin, DeviceKeloPro},
    {"Hueline", SolutionHueline, DeviceKeloDisplay},
    {"Solvane", SolutionSolvane, DeviceKeloDisplay},
    {"Morwen", SolutionTintoroMorwen, DeviceBrolt},
    {"Pendrake Tray", SolutionPendrake, DeviceNone},
    {"Display", SolutionTintoroDisplay, DeviceKeloD3},
    {"Casswell", SolutionCasswell, DeviceKeloDisplay},
    {"KeloProfiler", SolutionKeloProfiler, DeviceKeloD3},
};

// A display counts only when its record says it is connected and its type is not LCD_MARSK; every
// loop over the display records filters with this.
bool isConsidered(QSettings &store)
{
    return store.value(kDisplayConnected, false).toBool()
        && store.value(kDisplayType).toString() != QLatin1String("LCD_MARSK");
}

// Windows can be put where the tray wants them everywhere but on Wayland.
bool canPlaceWindows()
{
    // The Qt platform plugin's name is tested by prefix, so variants such as wayland-egl count
    // too.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

// The constructor only stores the pointers and the texts; init does the setup. The texts are kept
// because they are reused in the rebuild entry, its in-progress state and the notifications.
BroltTrayApp::BroltTrayApp(BroltTrayAppHelper *helper, BroltTrayLogger *logger)
    : QWidget(nullptr)
    , _helper(helper)
    , _logger(logger)
    , _profileReminderText(tr("Profile Reminder"))
    , _ambientMonitoringText(tr("Ambient Monitoring"))
    , _measureAndRebuildText(tr("Measure Ambient and Rebuild Profile"))
    , _updateInProgressText(tr("Profile update in progress"))
{ }

BroltTrayApp::~BroltTrayApp()
{
    // A rebuild under way finishes its file before the tray goes.
    if (_creatorThread) {
        _creatorThread->quit();
        _creatorThread->wait();
    }
    delete _sensor;
    _sensor = nullptr;
    // The dialogs have no parent; the models are children of this object.
    qDeleteAll(_views);
    _views.clear();
    delete _notification;
    _notification = nullptr;
}

void BroltTrayApp::logError(const QString &source, const QString &message)
{
    if (_logger)
        _logger->error(source, message);
}

bool BroltTrayApp::init()
{
    // Every timer is a child of this object. The initial check and the reading timeout fire once;
    // the display check and the pacer repeat.
    _initialCheckTimer = new QTimer(this);
    _initialCheckTimer->setObjectName(QStringLiteral("initialCheckTimer"));
    _initialCheckTimer->setSingleShot(true);
    _displayCheckTimer = new QTimer(this);
    _displayCheckTimer->setObjectName(QStringLiteral("displayCheckTimer"));
    _ambientPacer = new QTimer(this);
    _ambientPacer->setObjectName(QStringLiteral("ambientPacer"));
    _readingTimeout = new QTimer(this);
    _readingTimeout->setObjectName(QStringLiteral("readingTimeout"));
    _readingTimeout->setSingleShot(true);

    // An unknown name leaves the edition at SolutionNone, and init stops before anything else is
    // created.
    if (!detectSolution(_helper->applicationName(), _edition, _trayDevice)) {
        qDebug("Tintoro UNKNOWN solution -> exit");
        return false;
    }
    QString domain;
    QString name;
    getSolutionNames(domain, name, _edition);
    // The organisation keeps the maker's name, not its web domain: with the application name
    // it scopes the settings store, which is the calibration program's.
    QCoreApplication::setOrganizationName(AppModel::companyName());
    QCoreApplication::setOrganizationDomain(domain);
    QCoreApplication::setApplicationName(name);

    createAmbientSensor();
    _ambientSamples = readSampleCount();
    loadIcons();
    createActions();
    // The thread is created before buildDisplayModels, as the sensor and the sample count are,
    // because each model keeps these values.
    _creatorThread = new DisplayCreatorThread(_helper, this);
    buildDisplayModels();
    // buildMenus creates _trayIcon, so the connection, show and setIcon calls below must come
    // after it.
    buildMenus();
    connect(_trayIcon, &QSystemTrayIcon::messageClicked, this, &BroltTrayApp::systemTrayClicked);
    // The SolutionSolvane icon starts hidden; checkDisplays shows it once any display is
    // considered.
    if (_edition != SolutionSolvane)
        _trayIcon->show();
    // Icon 0 is shown until the first check sets the icon for the re-profile state.
    _trayIcon->setIcon(_icons.value(0));
    setWindowIcon(_icons.value(0));

    connect(_initialCheckTimer, &QTimer::timeout, this, &BroltTrayApp::onInitialCheck);
    // The first check waits for this delay; onInitialCheck then starts the repeating display
    // check.
    _initialCheckTimer->start(initialCheckDelay());
    connect(_displayCheckTimer, &QTimer::timeout, this, &BroltTrayApp::onCheckDisplays);
    // The flavor comes from Utilities, not from _edition. For SolutionPendrake the pacer is never
    // connected, so starting it sends no requests.
    if (Utilities::appFlavor() != SolutionPendrake)
        connect(_ambientPacer, &QTimer::timeout, this, &BroltTrayApp::onMeasureAmbientLightNow);
    // When a reading does not arrive in time, the flag clears so that the pacer may request again.
    connect(_readingTimeout, &QTimer::timeout, this, [this] { _measurementInProgress = false; });
    connect(_creatorThread, &DisplayCreatorThread::sgUpdatedProfileWithAmbientStarted, this,
        &BroltTrayApp::onUpdatedProfileWithAmbientStarted);
    connect(_creatorThread, &DisplayCreatorThread::sgUpdatedProfileWithAmbientFinished, this,
        &BroltTrayApp::onUpdatedProfileWithAmbientFinished);
    connect(_creatorThread, &DisplayCreatorThread::sgProfileRebuildOutcome, this,
        &BroltTrayApp::onProfileRebuildOutcome);
    // Without a sensor these connections are skipped; rebuildAmbientSettings below then keeps the
    // ambient submenu out of the menu.
    if (_sensor) {
        connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgDeviceStatusChanged, this,
            &BroltTrayApp::onDeviceStatusChanged);
        if (auto *device = qobject_cast<DeviceAmbientLightAwareSensorManagerEvents *>(_sensor))
            connect(device, &DeviceAmbientLightAwareSensorManagerEvents::sgMainAppFinished, this,
                &BroltTrayApp::onMainAppFinished);
    }
    // Sets the ambient submenu and the rebuild entry from the sensor's state at start.
    rebuildAmbientSettings();
    return true;
}

bool BroltTrayApp::detectSolution(
    const QString &bundleName, SolutionEnum &edition, MeasurementDevice &device)
{
    // The match is case-sensitive and the first hit wins: a name holding both "Quarro" and
    // "Display" gets SolutionTintoroQuarro. No entry leads to SolutionTintoro.
    for (const EditionName &entry : kEditionNames) {
        if (bundleName.contains(QLatin1String(entry.substring), Qt::CaseSensitive)) {
            edition = entry.edition;
            device = entry.device;
            return true;
        }
    }
    // The outputs are reset on failure, so the caller never keeps values from an earlier call.
    edition = SolutionNone;
    device = DeviceNone;
    return false;
}

void BroltTrayApp::getSolutionNames(QString &domain, QString &name, SolutionEnum edition)
{
    // The maker's domain is the default; only SolutionTintoroMorwen replaces it.
    domain = kMakerDomain;
    switch (edition) {
    case SolutionTintoroQuarro:
        name = QStringLiteral("TintoroPalettes");
        break;
    case SolutionTintoroVelden:
        name = QStringLiteral("TintoroVelden");
        break;
    case SolutionTintoroPhoto:
        name = QStringLiteral("TintoroPhoto");
        break;
    case SolutionSolvane:
        name = QStringLiteral("Ondra Solvane Monitor Profiling Solution 2.0");
        break;
    case SolutionKeswin:
        name = QStringLiteral("KeloProCalApp");
        break;
    case SolutionHueline:
        name = QStringLiteral("Hueline");
        break;
    case SolutionTintoroMorwen:
        name = QStringLiteral("Tintoro MORWEN");
        domain = kPartnerDomain;
        break;
    case SolutionTintoroDisplay:
        name = QStringLiteral("TintoroDisplay");
        break;
    case SolutionKeloProfiler:
        name = QStringLiteral("KeloProfiler");
        break;
    case SolutionCasswell:
        name = QStringLiteral("Casswell");
        break;
    case SolutionPendrake:
        name = QStringLiteral("Pendrake");
        break;
    case SolutionTintoro:
        name = QStringLiteral("Tintoro");
        break;
    case SolutionNone:
        name.clear();
        break;
    }
}

// SolutionTintoro and SolutionNone get an empty version, so the version entry reads the program's
// name followed by a single space.
QString BroltTrayApp::versionString(SolutionEnum edition)
{
    switch (edition) {
    case SolutionSolvane:
        return QStringLiteral("2.0.0");
    case SolutionTintoroMorwen:
    case SolutionCasswell:
    case SolutionPendrake:
        return QStringLiteral("1.0.0");
    case SolutionTintoroDisplay:
        return QStringLiteral("1.0.3");
    case SolutionKeloProfiler:
        return QStringLiteral("1.5.0");
    case SolutionTintoro:
    case SolutionNone:
        return QString();
    default:
        return QStringLiteral("1.4.0");
    }
}

QString BroltTrayApp::balloonTitleFor(SolutionEnum edition)
{
    switch (edition) {
    case SolutionSolvane:
        return tr("Solvane: Attention Required", "BallonMessage title");
    case SolutionKeswin:
        return tr("Keswin: Attention Required", "BallonMessage title");
    case SolutionHueline:
        return tr("Hueline Tray: Attention Required", "BallonMessage title");
    case SolutionKeloProfiler:
        return tr("KeloProfiler: Attention Required", "BallonMessage title");
    case SolutionCasswell:
        return tr("Casswell: Attention Required", "BallonMessage title");
    default:
        return tr("Tintoro: Attention Required", "BallonMessage title");
    }
}

QString BroltTrayApp::balloonTitle() const
{
    return balloonTitleFor(_edition);
}

// updateStatusIcon indexes this list with the re-profile state, so the order follows that state's
// values; QList::value gives a null icon for an index past the end.
QStringList BroltTrayApp::iconFileNames(SolutionEnum edition)
{
    if (edition == SolutionSolvane)
        return {QStringLiteral("/Greensolvane.png"), QStringLiteral("/Greensolvane.png"),
            QStringLiteral("/Redsolvane.png"), QStringLiteral("/Redsolvane.png")};
    if (edition == SolutionHueline)
        return {QStringLiteral("/Blackcolorbyquillor.png"),
            QStringLiteral("/Greencolorbyquillor.png"), QStringLiteral("/Redcolorbyquillor.png"),
            QStringLiteral("/Redcolorbyquillor.png")};
    return {QStringLiteral("/Blacktintoro.png"), QStringLiteral("/Greentintoro.png"),
        QStringLiteral("/Redtintoro.png"), QStringLiteral("/Redtintoro.png")};
}

void BroltTrayApp::loadIcons()
{
    _icons.clear();
    // The file names begin with a slash, so they are appended directly to the folder.
    const QString folder = _helper->startupPath() + QStringLiteral("/Images");
    for (const QString &name : iconFileNames(_edition))
        _icons.append(QIcon(folder + name));
}

// A missing key gives 10; a stored value that is not a number gives 0 through toInt.
int BroltTrayApp::readSampleCount()
{
    auto store = SettingsStore::open();
    if (!store->contains(kSampleCount))
        return 10;
    return store->value(kSampleCount).toInt();
}

void BroltTrayApp::createAmbientSensor()
{
    // No instrument of this system has a built-in sensor; the colorimeter serves where the
    // edition's instrument is the one this build drives.
    if (AppModel::isSensoryDeviceSupported(_helper->hasBuiltInSensor()))
        return;
    // An edition whose device this build does not support gets no sensor; _sensor stays null and
    // the ambient features stay off.
    if (!AppModel::isDeviceSupportedForAppFlavor(_trayDevice))
        return;
    _sensor = makeSensor();
    if (!_sensor)
        return;
    beforeSensorConnected();
    _sensor->connectSensor();
}

// createAmbientSensor keeps the new object in _sensor, and the destructor deletes it.
IAmbientLightAwareSensorManagerEvents *BroltTrayApp::makeSensor()
{
    return new DeviceAmbientLightAwareSensorManagerEvents(_trayDevice, _edition);
}

// These are disabled entries used as lines of text. They are children of this object, so
// replaceMenuEntries may delete them when the menu is rebuilt.
QAction *BroltTrayApp::informationAction(const QString &text, bool visible)
{
    auto *action = new QAction(text, this);
    action->setToolTip(QString());
    action->setVisible(visible);
    action->setEnabled(false);
    return action;
}

void BroltTrayApp::createActions()
{
    auto makeAction = [this](const QString &objectName, const QString &text, bool visible) {
        auto *action = new QAction(text, this);
        action->setObjectName(objectName);
        action->setToolTip(QString());
        action->setVisible(visible);
        return action;
    };
    _preferencesAction = makeAction(QStringLiteral("preferencesAction"), tr("Preferences..."),
        AppModel::isPreferencesActionVisible());
    connect(_preferencesAction, &QAction::triggered, this, &BroltTrayApp::launchPreferences);
    _contactAction = makeAction(QStringLiteral("contactAction"),
        tr("Contact &Varnex...", "MenuItem"), _edition != SolutionSolvane);
    connect(_contactAction, &QAction::triggered, this, &BroltTrayApp::contactUs);
    _launchDisplayAction = makeAction(QStringLiteral("launchDisplayAction"),
        AppModel::messageForLaunchinApp(), AppModel::isLaunchProfileDisplayActionVisible());
    connect(
        _launchDisplayAction, &QAction::triggered, this, &BroltTrayApp::launchDisplayCalibration);
    _profilePrinterAction = makeAction(QStringLiteral("profilePrinterAction"),
        tr("&Profile my Printer...", "MenuItem"), _edition == SolutionTintoroVelden);
    connect(
        _profilePrinterAction, &QAction::triggered, this, &BroltTrayApp::launchPrinterCalibration);
    _launchPhotoAction = makeAction(QStringLiteral("launchPhotoAction"),
        tr("&Launch Tintoro Photo...", "MenuItem"), _edition == SolutionTintoroPhoto);
    connect(_launchPhotoAction, &QAction::triggered, this, &BroltTrayApp::launchPhotoCalibration);
    _createFernwickAction = makeAction(QStringLiteral("createFernwickAction"),
        tr("Create a &Fernwick...", "MenuItem"), _edition == SolutionTintoroPhoto);
    connect(_createFernwickAction, &QAction::triggered, this, &BroltTrayApp::launchCreateFernwick);
    _createPaletteAction = makeAction(QStringLiteral("createPaletteAction"),
        tr("Create a Color &Palette...", "MenuItem"), AppModel::isLaunchPaletteActionVisible());
    connect(_createPaletteAction, &QAction::triggered, this, &BroltTrayApp::launchPalettes);

    // The stored flag decides which entry of the pair starts visible: true shows Show and hides
    // Hide, false the reverse. reProfilingStatusAction swaps them, so exactly one is visible.
    const bool messagesOff = SettingsStore::open()->value(kShowReprofilingMessage, false).toBool();
    const bool messageWindows = AppModel::shouldShowProfileMessage();
    _showMessagesAction = makeAction(QStringLiteral("showMessagesAction"),
        messageWindows ? tr("Show message windows", "MenuItem")
                       : tr("Show Re-Profiling messages", "MenuItem"),
        messagesOff);
    connect(_showMessagesAction, &QAction::triggered, this, &BroltTrayApp::reProfilingStatusAction);
    _hideMessagesAction = makeAction(QStringLiteral("hideMessagesAction"),
        messageWindows ? tr("Hide message windows", "MenuItem")
                       : tr("Hide Re-Profiling messages", "MenuItem"),
        !messagesOff);
    connect(_hideMessagesAction, &QAction::triggered, this, &BroltTrayApp::reProfilingStatusAction);

    _versionAction = makeAction(QStringLiteral("versionAction"),
        QStringLiteral("%1 %2").arg(_helper->applicationName(), versionString(_edition)), true);
    _versionAction->setEnabled(false);
    _exitAction = makeAction(QStringLiteral("exitAction"), tr("&Exit", "MenuItem"), true);
    // Exit quits the whole application, which ends this object through its owner.
    connect(_exitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
}

void BroltTrayApp::buildMenus()
{
    _trayMenu = new QMenu(this);
    _trayMenu->setObjectName(QStringLiteral("trayMenu"));
    _printerMenu = new QMenu(tr("Tolvex Printer Profile", "submenu title"), this);
    _printerMenu->setObjectName(QStringLiteral("printerMenu"));
    _printerMenu->setBackgroundRole(QPalette::Window);
    connect(_printerMenu, &QMenu::aboutToShow, this, &BroltTrayApp::updatePrinterMenu);
    connect(_printerMenu, &QMenu::triggered, this, &BroltTrayApp::setPrinterProfileAction);
    // The submenus are children of the tray menu. The event filter is installed only on the
    // reminder submenu, and it swallows that submenu's tooltips.
    _reminderMenu = new QMenu(_profileReminderText, _trayMenu);
    _reminderMenu->setObjectName(QStringLiteral("profileReminderMenu"));
    _reminderMenu->installEventFilter(this);
    _ambientMenu = new QMenu(_ambientMonitoringText, _trayMenu);
    _ambientMenu->setObjectName(QStringLiteral("ambientMonitoringMenu"));

    // The reminder submenu's action is the anchor. updateAmbientAvailability inserts the ambient
    // submenu before it, so the ambient submenu comes back above the reminder entry each time it
    // is available.
    _anchorAction = _trayMenu->addMenu(_reminderMenu);
    _ambientMenuAction = _ambientMenu->menuAction();
    if (_edition != SolutionPendrake)
        _trayMenu->addMenu(_ambientMenu);
    // Both calls touch only menus, so they can run before _trayIcon exists. The first
    // updateAmbientMenu also creates _rebuildAction, which rebuildAmbientSettings needs later in
    // init.
    updateAmbientMenu();
    updateReprofileStatus();

    const bool printerEdition
        = _edition == SolutionTintoroVelden || _edition == SolutionTintoroPhoto;
    // The printer submenu and its separator are added for every edition, but are visible only for
    // Velden and Photo.
    _trayMenu->addMenu(_printerMenu)->setVisible(printerEdition);
    _trayMenu->addSeparator()->setVisible(printerEdition);

    for (QAction *action :
        {_preferencesAction, _contactAction, _launchDisplayAction, _profilePrinterAction,
            _launchPhotoAction, _createFernwickAction, _createPaletteAction})
        _trayMenu->addAction(action);
    _trayMenu->addSeparator();
    _trayMenu->addAction(_showMessagesAction);
    _trayMenu->addAction(_hideMessagesAction);
    _trayMenu->addSeparator();
    _trayMenu->addAction(_versionAction);
    if (AppModel::isQuitActionVisible())
        _trayMenu->addAction(_exitAction);

    // A transparent 126x126 placeholder icon; init sets the real one.
    QPixmap empty(126, 126);
    empty.fill(Qt::transparent);
    _trayIcon = new QSystemTrayIcon(QIcon(empty), this);
    _trayIcon->setObjectName(QStringLiteral("trayIcon"));
    _trayIcon->setContextMenu(_trayMenu);
}

void BroltTrayApp::buildDisplayModels()
{
    int count = 0;
    int status = kVnxNoErr;
    VnxDisplayInfo **displays = VnxGetDisplayList(&count, &status, kVnxDisplayListOnline);
    // A failing status is logged, but the list is still walked whenever it is non-null and count
    // is positive.
    if (status != kVnxNoErr)
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed calling VnxGetDisplayList(). Error Code: %1").arg(status));

    // The records are the calibration program's: their names are made as it makes them,
    // cleaned, nameless displays numbered, and a repeated name numbered again.
    QList<int> ids;
    QStringList names;
    for (int i = 0; displays && i < count; ++i) {
        int idStatus = kVnxNoErr;
        ids.append(VnxDisplayInfoGetDisplayId(displays[i], &idStatus));
        if (idStatus != kVnxNoErr)
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Failed calling VnxDisplayInfoGetDisplayId(). Error Code: %1")
                    .arg(idStatus));
        int nameStatus = kVnxNoErr;
        const VnxUniString *libraryName = VnxDisplayInfoGetDisplayName(displays[i], &nameStatus);
        if (nameStatus != kVnxNoErr)
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Failed calling VnxDisplayInfoGetDisplayName(). Error Code: %1")
                    .arg(nameStatus));
        // A name that could not be read becomes empty, and displayNameOrDefault turns it into a
        // numbered default name.
        names.append(displayNameOrDefault(Utilities::getInstance()->removeInvalidCharactersAndTrim(
            nameStatus == kVnxNoErr ? QtUnicodeUtil::fromUnicodeStringRef(libraryName)
                                    : QString())));
    }
    // The list is released only after every id and name has been copied.
    VnxDisplayInfoListRelease(displays, count);
    // Equal names are made distinct here, so each model gets its own record name, matching the
    // calibration program's records.
    names = ProfileMonitorSDKWrapper::numberDuplicateNames(names);

    // Display geometries keyed by id. An id that is not listed gives an empty QRect, which
    // placeOnDisplay handles by position.
    QMap<int, QRect> areas;
    for (const DisplayDescription &display : SystemServices::instance().displayList().displays())
        areas.insert(display.id, display.geometry);
    // Counting the earlier equal areas gives the stacking: three mirrored displays with one area
    // get 0, 1 and 2, that is offsets of 0, 32 and 64 pixels.
    QList<QRect> placed;

    for (int i = 0; i < ids.size(); ++i) {
        const int displayId = ids.at(i);
        const QString &name = names.at(i);
        // Each model is a child of this object; each view has no parent and is deleted in the
        // destructor.
        auto *model = new BroltPreferencesModel(
            _sensor, _logger, _creatorThread, _helper, _ambientSamples, this);
        auto *view = new BroltPreferencesView(model);
        view->setObjectName(QStringLiteral("preferencesView%1").arg(i));
        view->setWindowIcon(_icons.value(0));
        view->setEdition(_edition);
        _models.append(model);
        _views.append(view);
        connect(model, &BroltPreferencesModel::sgSettingsChanged, view,
            &BroltPreferencesView::onModelChanged);
        connect(view, &BroltPreferencesView::sgReprofileReminderAccepted, model,
            &BroltPreferencesModel::reprofileReminderChanged);
        connect(
            model, &BroltPreferencesModel::sgAmbientChanged, this, &BroltTrayApp::onAmbientChanged);
        connect(view, &BroltPreferencesView::sgAmbientLightMonitoringChanged, model,
            &BroltPreferencesModel::ambientLightMonitoringChanged);
        if (_sensor) {
            connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgDeviceStatusChanged, model,
                &BroltPreferencesModel::onDeviceStatusChanged);
            if (auto *device = qobject_cast<DeviceAmbientLightAwareSensorManagerEvents *>(_sensor))
                connect(device, &DeviceAmbientLightAwareSensorManagerEvents::sgMeasurementStarted,
                    this, &BroltTrayApp::onMeasurementStarted);
            connect(_sensor, &IAmbientLightAwareSensorManagerEvents::sgMeasurementReceived, this,
                &BroltTrayApp::onReceiveMeasurement);
        }
        connect(model, &BroltPreferencesModel::sgModelFinishedMeasuring, this,
            &BroltTrayApp::onModelFinishedMeasuring);
        connect(model, &BroltPreferencesModel::sgAmbientMeasurementRequest, this,
            &BroltTrayApp::onModelStartedMeasurement);

        view->setDisplayPosition(i);
        const QRect area = areas.value(displayId);
        view->setDisplayArea(displayId, area, int(placed.count(area)));
        placed.append(area);
        // Each dialog's buttons answer for all of them.
        connect(view, &QDialog::accepted, this, &BroltTrayApp::saveViewState);
        connect(view, &QDialog::rejected, this, &BroltTrayApp::dismissViews);
        // Only the model of display id 0 feeds the all-display rebuild; reGenProfilingStatusAction
        // also starts the measurement on that model. This is a display id, not a position.
        if (displayId == 0)
            connect(
                model, &BroltPreferencesModel::sgReProfileAll, this, &BroltTrayApp::onReProfileAll);
        view->setWindowTitle(name);
        model->setDisplay(name, displayId);
    }
}

// The counter lasts across calls: the first nameless display gets number 1 and the second gets 2.
QString BroltTrayApp::displayNameOrDefault(const QString &name)
{
    if (!name.isEmpty())
        return name;
    ++_unnamedDisplays;
    return AppModel::correctDisplayName().arg(_unnamedDisplays);
}

// Tooltip events are consumed; every other event goes on to the base filter.
bool BroltTrayApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::eventFilter(watched, event);
}

// Re-profile reminders ----------------------------------------------------------------------

void BroltTrayApp::onInitialCheck()
{
    _initialCheckTimer->stop();
    // From here on the notifications may be shown; onCheckDisplays, onAmbientChanged and
    // reportRebuilds test this flag.
    _initialCheckDone = true;
    // The balloon schedule starts from the present time, before the first check runs.
    setNextReprofileBalloonTime(QDateTime::currentDateTime());
    onCheckDisplays();
    _displayCheckTimer->start(DISPLAY_CHECK_INTERVAL_MS);
}

void BroltTrayApp::onCheckDisplays()
{
    const bool allCurrent = checkDisplays();
    updateStatusIcon();
    // A balloon needs all of the following: some display not current, messages switched on (the
    // Hide entry visible), the initial check done and the schedule due. The next time is scheduled
    // before the balloon is shown.
    if (!allCurrent && _hideMessagesAction->isVisible() && _initialCheckDone
        && isReprofileBalloonDue()) {
        scheduleNextReprofileBalloon();
        showReprofileBalloon();
    }
    updateAmbientMenu();
    updateReprofileStatus();
}

bool BroltTrayApp::checkDisplays()
{
    // The list is rebuilt on every check; reprofileMessages reads it.
    _reprofileDisplayNames.clear();
    auto store = SettingsStore::open();
    store->beginGroup(kDisplaysGroup);
    const QStringList displays = store->childGroups();
    int state = ReprofileCurrent;
    bool considered = false;
    for (const QString &display : displays) {
        store->beginGroup(display);
        if (isConsidered(*store)) {
            const QDateTime created
                = QDateTime::fromString(store->value(kProfileCreatedDate).toString(), Qt::ISODate);
            // The reminder period in days comes from the display's record, 28 when it is not set.
            if (getReprofileState(created, getReminderDays(display)) == ReprofileNeeded) {
                _reprofileDisplayNames.append(display);
                state = ReprofileNeeded;
            }
            considered = true;
        }
        store->endGroup();
    }
    store->endGroup();

    // Every model rereads its settings, so the models follow edits made by the calibration
    // program.
    for (BroltPreferencesModel *model : qAsConst(_models))
        model->readSettings();

    // For SolutionSolvane the icon is shown only while some display is considered, and the state
    // is left as it is. Other editions with no considered display count as ReprofileNeeded, so the
    // icon asks for a first profile.
    if (_edition == SolutionSolvane)
        _trayIcon->setVisible(considered);
    else if (!considered)
        state = ReprofileNeeded;
    _reprofileState = state;
    // True only when no display needs re-profiling; for editions other than SolutionSolvane, no
    // considered display also gives false.
    return _reprofileDisplayNames.isEmpty() && state == ReprofileCurrent;
}

int BroltTrayApp::getReminderDays(const QString &displayName)
{
    auto store = SettingsStore::open();
    // The full key path is read from the root of the store, so this works outside of any open
    // group.
    return store
        ->value(kDisplaysGroup + QLatin1Char('/') + displayName + QLatin1Char('/') + kReminder, 28)
        .toInt();
}

int BroltTrayApp::getReprofileState(const QDateTime &created, int days)
{
    // A missing or unparsable creation date always counts as needed.
    if (!created.isValid())
        return ReprofileNeeded;
    // Zero or negative days switch the reminder off for that display.
    if (days <= 0)
        return ReprofileCurrent;
    return reprofileReminderDate(created, days) < QDateTime::currentDateTime() ? ReprofileNeeded
                                                                               : ReprofileCurrent;
}

void BroltTrayApp::updateStatusIcon()
{
    // The state is the index into _icons, as iconFileNames lays them out.
    const QIcon icon = _icons.value(_reprofileState);
    _trayIcon->setIcon(icon);
    setWindowIcon(icon);
}

QString BroltTrayApp::reprofileMessages() const
{
    const QStringList &names = _reprofileDisplayNames;
    switch (names.size()) {
    // The empty list is reached when the state is needed only because no display is considered, so
    // the text says the display was never profiled.
    case 0:
        return tr("Your display has never been profiled by Varnex.  Click this message to launch "
                  "the application and profile now.",
            "MenuItem");
    case 1:
        return tr("%1 needs to be re-profiled. Click this message to launch the application and "
                  "re-profile now.",
            "BallonMessage with devicename")
            .arg(names.at(0));
    case 2:
        return tr("%1 and %2 need to be re-profiled. Click this message to launch the application "
                  "and re-profile now.",
            "BallonMessage with devicenames")
            .arg(names.at(0), names.at(1));
    case 3:
        return tr("%1, %2 and %3 need to be re-profiled. Click this message to launch the "
                  "application and re-profile now.",
            "BallonMessage with devicenames")
            .arg(names.at(0), names.at(1), names.at(2));
    case 4:
        return tr("%1, %2, %3 and %4 need to be re-profiled. Click this message to launch the "
                  "application and re-profile now.",
            "BallonMessage with devicenames")
            .arg(names.at(0), names.at(1), names.at(2), names.at(3));
    // Five or more names give a summary without names.
    default:
        return tr("Some displays need to be re-profiled. Click this message to launch the "
                  "application and re-profile now.",
            "MenuItem");
    }
}

void BroltTrayApp::showReprofileBalloon()
{
    _balloonIsAmbient = false;
    _balloonIsReport = false;
    showNotification(balloonTitle(), reprofileMessages(), 15000);
}

void BroltTrayApp::showNotification(const QString &title, const QString &text)
{
    showNotification(title, text, 15000);
}

void BroltTrayApp::showNotification(const QString &title, const QString &text, int hideAfterMs)
{
    // The text names displays.
    const QString shown = OutsideText::blankedLines(text);
    // On Wayland the system tray's own message is used; elsewhere the tray's notification window
    // is created on first use and reused.
    if (!canPlaceWindows()) {
        _trayIcon->showMessage(title, shown, QSystemTrayIcon::Information, hideAfterMs);
        return;
    }
    if (!_notification) {
        _notification = new BroltNotification(_helper);
        _notification->setupUi();
        connect(_notification, &BroltNotification::sgNotificationClicked, this,
            &BroltTrayApp::systemTrayClicked);
    }
    _notification->setMessage(title, shown);
    // Each call starts its own timer that hides the window after hideAfterMs.
    QTimer::singleShot(hideAfterMs, this, &BroltTrayApp::hideNotification);
}

void BroltTrayApp::hideNotification()
{
    if (_notification)
        _notification->hide();
}

void BroltTrayApp::systemTrayClicked()
{
    // The flags set by the last notification decide what a click does: a report is only hidden, an
    // ambient notice starts the rebuild, and a re-profile notice launches the calibration program.
    if (_balloonIsReport)
        hideNotification();
    else if (_balloonIsAmbient)
        reGenProfilingStatusAction();
    else
        launchDisplayCalibration();
}

void BroltTrayApp::reProfilingStatusAction()
{
    bool frestelOnly = false;
    const QString workflow = FileUtility::getInstance()->getVarnexDataPath()
        + QStringLiteral("/KeloProfiler/VnxKeloG2WorkflowSettings.ini");
    if (QFileInfo::exists(workflow)) {
        QSettings settings(workflow, QSettings::IniFormat);
        // A Frestel-only workflow is one whose ini file says isFrestel is true and isKeloProfiler
        // is false.
        frestelOnly = settings.value(QStringLiteral("isFrestel"), false).toBool()
            && !settings.value(QStringLiteral("isKeloProfiler"), true).toBool();
    }
    auto store = SettingsStore::open();
    // For a Frestel-only workflow, current is false, so each click ends with messages off: Show
    // visible, Hide hidden, true stored. Otherwise the flag toggles: stored true shows Hide and
    // stores false.
    const bool current
        = frestelOnly ? false : store->value(kShowReprofilingMessage, false).toBool();
    _showMessagesAction->setVisible(!current);
    _hideMessagesAction->setVisible(current);
    store->setValue(kShowReprofilingMessage, !current);
}

void BroltTrayApp::updateReprofileStatus()
{
    QList<QAction *> entries;
    bool noEntry = true;
    bool anyCurrent = false;
    auto store = SettingsStore::open();
    store->beginGroup(kDisplaysGroup);
    const QStringList groups = store->childGroups();
    // Only displays that have both a model and a record get an entry; records of displays that are
    // not online are skipped.
    for (BroltPreferencesModel *model : qAsConst(_models)) {
        const QString name = model->getDisplayName();
        if (!groups.contains(name, Qt::CaseSensitive))
            continue;
        store->beginGroup(name);
        if (isConsidered(*store)) {
            const QString created = store->value(kProfileCreatedDate).toString();
            int state = ReprofileNeeded;
            // An empty date counts as needed without parsing. A missing Reminder key is 0 days
            // here, which getReprofileState treats as current.
            if (!created.isEmpty())
                state = getReprofileState(QDateTime::fromString(created, Qt::ISODate),
                    store->value(kReminder, 0).toInt());
            if (state == ReprofileNeeded) {
                entries.append(informationAction(
                    tr("%1 needs to be re-profiled.").arg(OutsideText::blanked(name)),
                    AppModel::shouldShowProfileMessage()));
                noEntry = false;
            } else {
                anyCurrent = true;
            }
        }
        store->endGroup();
    }
    store->endGroup();
    // Example: one display needing a profile and one current gives only the needed line; records
    // with no considered display give "No devices have profiles."
    if (anyCurrent && noEntry)
        entries.append(informationAction(
            tr("All devices have current profiles."), AppModel::shouldShowProfileMessage()));
    else if (noEntry)
        entries.append(informationAction(
            tr("No devices have profiles."), AppModel::shouldShowProfileMessage()));
    replaceMenuEntries(_reminderMenu, entries, nullptr);
}

bool BroltTrayApp::sameActions(const QList<QAction *> &a, const QList<QAction *> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // Only the text and the separator flag are compared, so lists that look the same count as
        // unchanged.
        if (a.at(i)->text() != b.at(i)->text() || a.at(i)->isSeparator() != b.at(i)->isSeparator())
            return false;
    }
    return true;
}

// The entries passed in are owned from here on. When nothing changed, the new ones are deleted;
// otherwise the old actions this object owns are deleted and the new ones added. kept, the rebuild
// entry, survives either way.
void BroltTrayApp::replaceMenuEntries(QMenu *menu, const QList<QAction *> &entries, QAction *kept)
{
    // An unchanged menu is left alone, so an open menu does not flicker at every check.
    if (sameActions(menu->actions(), entries)) {
        for (QAction *entry : entries) {
            if (entry != kept)
                delete entry;
        }
        return;
    }
    const QList<QAction *> old = menu->actions();
    menu->clear();
    for (QAction *entry : old) {
        if (entry != kept && entry->parent() == this)
            delete entry;
    }
    menu->addActions(entries);
}

// Ambient monitoring entries ----------------------------------------------------------------

bool BroltTrayApp::updateAmbientAvailability()
{
    // Ambient monitoring needs a sensor that supports ambient light and is ready.
    const bool available = _sensor && _sensor->sensorSupportsAmbient() && _sensor->isSensorReady();
    if (available) {
        // Inserting an action that is already in the menu moves it, so repeated calls never add it
        // twice.
        _trayMenu->insertAction(_anchorAction, _ambientMenuAction);
    } else {
        _ambientMenu->hide();
        _trayMenu->removeAction(_ambientMenuAction);
    }
    for (BroltPreferencesView *view : qAsConst(_views))
        view->setAmbientGroupEnabled(available);
    return available;
}

void BroltTrayApp::rebuildAmbientSettings()
{
    if (!updateAmbientAvailability()) {
        // Out of the menu with its submenu, but reading right for when it comes back.
        if (_rebuildAction) {
            _rebuildAction->setEnabled(false);
            _rebuildAction->setText(
                _rebuildingModels.isEmpty() ? _measureAndRebuildText : _updateInProgressText);
        }
        return;
    }
    bool ready = false;
    QString message;
    // Readiness also needs the diffuser in ambient position; otherwise the rebuild entry stays
    // disabled.
    if (_sensor->isSensorInAmbientPosition()) {
        message = tr("%1 Device Ready").arg(AppModel::deviceOfficialName());
        ready = true;
    } else {
        message = tr("Diffuser in wrong position.");
    }
    // While any model is rebuilding, the entry is disabled and reads as in progress; this is what
    // keeps a second rebuild from being started.
    if (!_rebuildingModels.isEmpty()) {
        _rebuildAction->setEnabled(false);
        _rebuildAction->setText(_updateInProgressText);
    } else {
        _rebuildAction->setEnabled(ready);
        _rebuildAction->setText(_measureAndRebuildText);
    }
    _deviceMessage = message;
    updateAmbientMenu();
    updateReprofileStatus();
}

void BroltTrayApp::onModelStartedMeasurement(BroltPreferencesModel *model)
{
    _measuringModels.insert(model);
    // The pacer keeps asking for readings until the last measuring model has finished.
    _ambientPacer->start(TrayIntervals::instance().pacerMs);
}

void BroltTrayApp::onMeasureAmbientLightNow()
{
    // Only a DeviceKeloD3 instrument is asked on each pacer tick, and not while a reading is still
    // pending.
    if (_sensor && _trayDevice == DeviceKeloD3 && !_measurementInProgress)
        _sensor->requestMeasurement();
}

void BroltTrayApp::onMeasurementStarted()
{
    _measurementInProgress = true;
    // The timeout clears _measurementInProgress if the reading never comes.
    _readingTimeout->start(TrayIntervals::instance().readingTimeoutMs);
}

void BroltTrayApp::onReceiveMeasurement(float)
{
    _measurementInProgress = false;
    _readingTimeout->stop();
}

void BroltTrayApp::onModelFinishedMeasuring(BroltPreferencesModel *model)
{
    _measuringModels.remove(model);
    // The reading the user's rebuild waited for ended without a result (instrument unplugged,
    // diffuser turned away): sgReProfileAll would have come first.
    if (_rebuildReadingPending && model->getDisplayIndex() == 0)
        endRebuildWithoutReading();
    // The pacer keeps running while any model still measures; the last one stops it and refreshes
    // the menu.
    if (!_measuringModels.isEmpty())
        return;
    _ambientPacer->stop();
    _readingTimeout->stop();
    _measurementInProgress = false;
    rebuildAmbientSettings();
}

void BroltTrayApp::onAmbientChanged(BroltPreferencesModel *)
{
    // The menu is refreshed either way; the notice only when messages are on and the initial check
    // is done.
    if (_hideMessagesAction->isVisible() && _initialCheckDone)
        showAmbientChangeBalloon();
    updateAmbientMenu();
    updateReprofileStatus();
}

void BroltTrayApp::showAmbientChangeBalloon()
{
    const QString text = tr("%1 has detected a change in your ambient lighting. Click %2 in the "
                            "%3 menu to update your profile.",
        "MenuItem")
                             .arg(AppModel::applicationInstanceName(), _measureAndRebuildText,
                                 _ambientMonitoringText);
    _balloonIsAmbient = true;
    _balloonIsReport = false;
    // The ambient notice stays 30 seconds, twice as long as the others.
    showNotification(balloonTitle(), text, 30000);
}

void BroltTrayApp::reGenProfilingStatusAction()
{
    // The entry's enabled state is the guard: clicking the ambient notice while a rebuild runs or
    // the diffuser is turned away does nothing.
    if (!_rebuildAction || !_rebuildAction->isEnabled())
        return;
    bool measuring = false;
    // Every model goes into the rebuilding set, which disables the entry, but only the model of
    // display id 0 measures. Without such a model, measuring stays false and the no-reading notice
    // follows at once.
    for (BroltPreferencesModel *model : qAsConst(_models)) {
        if (model->getDisplayIndex() == 0) {
            model->startReProfileAllMeasurement();
            measuring = model->isMeasuring();
        }
        _rebuildingModels.insert(model);
    }
    _userRebuild = true;
    _rebuildOutcomes.clear();
    // onReProfileAll clears this flag when the reading arrives; if the model finishes first,
    // onModelFinishedMeasuring ends the rebuild without it.
    _rebuildReadingPending = measuring;
    rebuildAmbientSettings();
    if (!measuring)
        endRebuildWithoutReading();
}

// Clears the rebuild state and re-enables the entry before telling the user.
void BroltTrayApp::endRebuildWithoutReading()
{
    _rebuildReadingPending = false;
    _userRebuild = false;
    _rebuildingModels.clear();
    rebuildAmbientSettings();
    _balloonIsAmbient = false;
    _balloonIsReport = true;
    showNotification(balloonTitle(),
        tr("No profile was rebuilt: the room light could not be measured. Check that the "
           "instrument is connected and turned to its diffuser, then choose %1 again.")
            .arg(_measureAndRebuildText));
}

void BroltTrayApp::onReProfileAll(double lux)
{
    _rebuildReadingPending = false;
    QSet<int> displays;
    // The rebuild covers every display that has a model, all with the one lux value.
    for (BroltPreferencesModel *model : qAsConst(_models))
        displays.insert(model->getDisplayIndex());
    // When the rebuild starts, the outcome report waits for the thread's finished signals to empty
    // the rebuilding set.
    if (_creatorThread->startRebuild(lux, displays))
        return;
    // A rebuild of the models' own began meanwhile: it reports for itself.
    _userRebuild = false;
    _rebuildingModels.clear();
    rebuildAmbientSettings();
}

void BroltTrayApp::onProfileRebuildOutcome(int displayId, int outcome)
{
    // Outcomes collect here until reportRebuilds sends them as one notification.
    _rebuildOutcomes.append({displayId, outcome});
}

QString BroltTrayApp::modelDisplayName(int displayId) const
{
    for (BroltPreferencesModel *model : _models) {
        if (model->getDisplayIndex() == displayId)
            return model->getDisplayName();
    }
    // The fallback numbers from 1: display id 2 is called "Display 3".
    return tr("Display %1").arg(displayId + 1);
}

void BroltTrayApp::reportRebuilds()
{
    // A rebuild the user asked for is always reported; any other only when messages are on and the
    // initial check is done. The outcomes are cleared either way.
    const bool tell = _userRebuild || (_hideMessagesAction->isVisible() && _initialCheckDone);
    _userRebuild = false;
    QStringList lines;
    for (const auto &entry : qAsConst(_rebuildOutcomes)) {
        const QString name = modelDisplayName(entry.first);
        switch (entry.second) {
        case BroltTrayAppHelper::ProfileRebuilt:
            lines << tr("The profile of %1 was rebuilt for the room light.").arg(name);
            break;
        case BroltTrayAppHelper::ProfileNotOurs:
            lines << tr("The profile of %1 was not rebuilt: it was not made by %2.")
                         .arg(name, AppModel::applicationInstanceName());
            break;
        default:
            lines << tr("The profile of %1 could not be rebuilt; the tray log tells why.")
                         .arg(name);
            break;
        }
    }
    _rebuildOutcomes.clear();
    if (!tell || lines.isEmpty())
        return;
    _balloonIsAmbient = false;
    _balloonIsReport = true;
    showNotification(balloonTitle(), lines.join(QLatin1Char('\n')));
}

void BroltTrayApp::onUpdatedProfileWithAmbientStarted(int displayId)
{
    // A display's own rebuild adds just its model, which disables the entry until it finishes.
    for (BroltPreferencesModel *model : qAsConst(_models)) {
        if (model->getDisplayIndex() == displayId)
            _rebuildingModels.insert(model);
    }
    rebuildAmbientSettings();
    checkDisplays();
}

void BroltTrayApp::onUpdatedProfileWithAmbientFinished(bool success, int displayId)
{
    for (BroltPreferencesModel *model : qAsConst(_models)) {
        if (model->getDisplayIndex() != displayId)
            continue;
        // A successful rebuild runs a full check, which may also update the icon and show a
        // re-profile notice.
        if (success)
            onCheckDisplays();
        _rebuildingModels.remove(model);
    }
    rebuildAmbientSettings();
    checkDisplays();
    // The user's rebuild put every display in the set at the start; a display's own rebuild puts
    // just that display in it.
    if (_rebuildingModels.isEmpty())
        reportRebuilds();
}

void BroltTrayApp::onDeviceStatusChanged()
{
    rebuildAmbientSettings();
}

void BroltTrayApp::onMainAppFinished()
{
    updateAmbientMenu();
    updateReprofileStatus();
}

void BroltTrayApp::updateAmbientMenu()
{
    // One visibility setting applies to every text line of the submenu.
    const bool visible = AppModel::isAmbientMonitoringActionVisible();
    QList<QAction *> entries;
    auto separator = [this]() {
        auto *action = new QAction(this);
        action->setSeparator(true);
        return action;
    };
    auto store = SettingsStore::open();
    store->beginGroup(kDisplaysGroup);
    const QStringList groups = store->childGroups();
    for (BroltPreferencesModel *model : qAsConst(_models)) {
        // Each model rereads its settings so that its enabled line is current.
        model->readSettings();
        const QString name = model->getDisplayName();
        const QString shown = OutsideText::blanked(name);
        entries.append(informationAction(model->isAmbientMonitoringEnabled()
                ? tr("Ambient Monitoring Enabled for %1", "MenuItem").arg(shown)
                : tr("Ambient Monitoring Disabled for %1", "MenuItem").arg(shown),
            visible));
        // A model with no record gets "Profile never created". A considered record adds its date
        // and a separator, and an unconsidered one adds only the enabled line.
        if (groups.contains(name, Qt::CaseSensitive)) {
            store->beginGroup(name);
            if (isConsidered(*store)) {
                const QString created = store->value(kProfileCreatedDate).toString();
                entries.append(informationAction(created.isEmpty()
                        ? tr("Profile never created")
                        : tr("Profile last updated on %1")
                              .arg(QDateTime::fromString(created, Qt::ISODate)
                                       .toString(Qt::TextDate)),
                    visible));
                entries.append(separator());
            }
            store->endGroup();
        } else {
            entries.append(informationAction(tr("Profile never created"), visible));
        }
        entries.append(separator());
    }
    store->endGroup();
    // The entry is created once and survives every rebuild as the kept action. It starts disabled,
    // and rebuildAmbientSettings enables it.
    if (!_rebuildAction) {
        _rebuildAction = informationAction(_measureAndRebuildText, visible);
        _rebuildAction->setObjectName(QStringLiteral("rebuildAction"));
        connect(
            _rebuildAction, &QAction::triggered, this, &BroltTrayApp::reGenProfilingStatusAction);
    }
    entries.append(_rebuildAction);
    entries.append(informationAction(_deviceMessage, visible));
    replaceMenuEntries(_ambientMenu, entries, _rebuildAction);
}

// Menu entries ------------------------------------------------------------------------------

void BroltTrayApp::launchDisplayCalibration()
{
    const QString bundle = QString::fromStdString(AppModel::displayCalibrationMacBundleName());
    QString program = QString::fromStdString(AppModel::displayCalibrationMacAppName());
    // A trailing ".app" is dropped: "Name.app" becomes the executable "Name" beside the tray.
    if (program.endsWith(QLatin1String(".app")))
        program.chop(4);
    // The calibration program is installed beside the tray.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
    if (!QFileInfo(path).isExecutable()) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("launchDisplayCalibration - Error Calling [LSFindApplicationForInfo] "
                           "with error: [%1] and bundle: [%2]")
                .arg(kApplicationNotFound)
                .arg(bundle));
        return;
    }
    // The program starts without arguments; a failure is logged with -1 as its code.
    if (!SystemServices::instance().processes().startDetached(path, QStringList()))
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("launchDisplayCalibration - Error Calling [LSOpenApplication] with "
                           "error: [%1]")
                .arg(-1));
}

void BroltTrayApp::contactUs()
{
    Utilities *utilities = Utilities::getInstance();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(utilities->getHost());
    url.setPath(QStringLiteral("/top_contact.aspx"));
    QUrlQuery query;
    // Only the language part of the locale goes into the query: "en_US" gives "en".
    query.addQueryItem(QStringLiteral("lang"), utilities->getLocale().left(2));
    url.setQuery(query);
    _helper->launchURL(url);
}

void BroltTrayApp::launchPreferences()
{
    // The first display's dialog ends on top, with the keyboard.
    for (int i = _views.size() - 1; i >= 0; --i)
        _views.at(i)->showPreferences();
}

void BroltTrayApp::saveViewState()
{
    // Any dialog's OK applies every dialog's values to that dialog's own model, then the menus are
    // refreshed.
    for (BroltPreferencesView *view : qAsConst(_views))
        view->onAllAccepted();
    updateAmbientMenu();
    updateReprofileStatus();
}

void BroltTrayApp::dismissViews()
{
    // Any dialog's Cancel hides every dialog and resets its widgets.
    for (BroltPreferencesView *view : qAsConst(_views))
        view->onAllRejected();
}

void BroltTrayApp::rebuildPrinterProfileMap()
{
    _printerProfiles.clear();
    _printerProfileFiles.clear();
    const QString folder = _helper->profilesFolder();
    if (folder.isEmpty())
        return;
    // Files are taken in name order, ignoring case. When two profiles share a description, the
    // later file replaces the earlier one in both maps.
    const QFileInfoList files
        = QDir(folder).entryInfoList({QStringLiteral("*.icc"), QStringLiteral("*.icm")},
            QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        VnxProfile *profile = _helper->openProfile(file.absoluteFilePath().toUtf8());
        if (!profile)
            continue;
        bool classRead = false;
        if (_helper->getProfileDeviceClass(profile, &classRead) == QLatin1String("prtr")
            && classRead) {
            const QString colorSpace = _helper->getProfileColorSpace(profile);
            bool creatorRead = false;
            const bool ours = _helper->isVarnexProfile(profile, &creatorRead);
            const QString description = _helper->getProfileDesc(profile);
            // A profile is kept only when the helper reports it as its own make, the creator could
            // be read and the description is not empty.
            if (ours && creatorRead && !description.isEmpty()) {
                _printerProfiles.insert(description, colorSpace);
                _printerProfileFiles.insert(description, file.fileName());
            }
        }
        // Every profile that was opened is released, whether it was kept or not.
        _helper->releaseProfile(profile);
    }
}

void BroltTrayApp::updatePrinterMenu()
{
    _printerMenu->clear();
    rebuildPrinterProfileMap();
    const QString stored = SettingsStore::openFamily()->value(kPrintProfile).toString();
    QAction *none = _printerMenu->addAction(tr("None", "MenuItem"));
    if (!_printerProfiles.isEmpty())
        _printerMenu->addSeparator();
    QAction *checked = nullptr;
    for (auto it = _printerProfiles.cbegin(); it != _printerProfiles.cend(); ++it) {
        QAction *entry = _printerMenu->addAction(it.key());
        if (it.key() == stored)
            checked = entry;
    }
    // A stored name matching no listed profile checks None.
    if (!checked)
        checked = none;
    // Only the checked entry is made checkable, so no other entry shows a tick.
    checked->setCheckable(true);
    checked->setChecked(true);
}

void BroltTrayApp::setPrinterProfileAction(QAction *action)
{
    if (!action)
        return;
    const QString name = action->text();
    auto family = SettingsStore::openFamily();
    family->setValue(kPrintProfile, name);
    // Choosing None stores "None" with an empty color space; the file lookup below then finds no
    // file and returns.
    family->setValue(kPrintProfileColorSpace, _printerProfiles.value(name));
    family->sync();

    const QString fileName = _printerProfileFiles.value(name);
    const QString folder = _helper->profilesFolder();
    if (fileName.isEmpty() || folder.isEmpty())
        return;
    // The folder is joined to the file name without a separator, so the folder string must already
    // end with one.
    const QString path = folder + fileName;
    if (!QFileInfo::exists(path))
        return;
    DerizTolvexter setter(Logger::getInstance(QStringLiteral("DerizTolvex.txt")));
    // The restart notice appears only when the INI files were updated.
    if (setter.updateDerizINIFiles(fileName, path))
        QMessageBox::information(nullptr, AppModel::applicationInstanceName(),
            tr("You've made a change to the current printer profile used by Tintoro Tolvex.  You "
               "must restart your Deriz software applications for this change to take effect."),
            QMessageBox::Ok);
}
