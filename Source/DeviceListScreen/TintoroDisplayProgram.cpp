#include "TintoroDisplayProgram.h"

#include "AppModel.h"
#include "BaseLauncherPresenter.h"
#include "BaseWizardPageModel.h"
#include "BroltSettings.h"
#include "ControlResourceHelper.h"
#include "CrossLibraryLinker.h"
#include "DesktopScaling.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "EndSignals.h"
#include "KeloD3Driver.h"
#include "KeloD3SDKWrapper.h"
#include "Logger.h"
#include "LookResources.h"
#include "MeasurementLogger.h"
#include "MonitorCalibrationLauncherModel.h"
#include "MonitorCalibrationLauncherView.h"
#include "NetworkLaunchManager.h"
#include "PathHandler.h"
#include "PowerAwareApplication.h"
#include "ProfileSDKWrapper.h"
#include "ProfileUtility.h"
#include "SystemPaths.h"
#include "TransparentSplashScreen.h"
#include "Utilities.h"
#include "VessondDDCCalibratorThread.h"
#include "VetrixInterpose.h"
#include "WelcomeScreenModel.h"
#include "WelcomeScreenView.h"
#include "WindowPlacement.h"
#include "WizardControllerFactory.h"

#include <QDebug>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {
const QString GEOMETRY_KEY = QStringLiteral("geometry");
const QString PROGRAM_NAME = QStringLiteral("TintoroDisplay");

void loadTranslator(QTranslator &translator, const QString &name, const QString &folder)
{
    if (!translator.load(name, folder))
        qDebug() << "Localization file unable to load.";
    QCoreApplication::installTranslator(&translator);
}

// Before the window is shown: a window manager puts its frame round the window where the window
// asks to be, and it is fitted again once framed.
void placeMainWindow(BaseLauncherView &window, QSettings &settings)
{
    const QByteArray geometry = settings.value(GEOMETRY_KEY).toByteArray();
    // A geometry that does not read is none.
    const bool restored = !geometry.isEmpty() && window.restoreGeometry(geometry);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!restored && screen)
        WindowPlacement::moveFrameTo(&window, WindowPlacement::areaOf(screen).topLeft());
    // Whole on the screen it stands on, made as low as that needs: a desktop's screen smaller
    // than the window, or a place kept from a larger screen, would leave its footer, or its
    // title, out of reach.
    WindowPlacement::fit(&window);
    if (restored || !screen)
        return;
    // Centred there as it now stands.
    const QRect area = WindowPlacement::areaOf(screen);
    const QSize frame = WindowPlacement::frameOf(&window).size();
    const QPoint centred = area.topLeft()
        + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
    WindowPlacement::moveFrameTo(&window, WindowPlacement::inside(QRect(centred, frame), area));
}
} // namespace

int execute(int argc, char *argv[])
{
    // Named first, so that the log is found from the first message on (Qt warns about a missing
    // runtime folder while the application is built).
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("varnex.example"));
    QCoreApplication::setApplicationName(PROGRAM_NAME);
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTORO_VERSION));
    // The terminal is the user's: the program's diagnostics and Qt's go to its log.
    Logger::takeOverQtMessages(DISPLAY_LOGGER);
    DesktopScaling::followDesktop(DesktopScaling::CALIBRATION_WINDOW);
    PowerAwareApplication application(argc, argv);
    DesktopScaling::applicationMade();
    WindowPlacement::install();
    // A second instance leaves at once: the first may be measuring, and this one must touch
    // neither the instrument nor the settings.
    if (application.isRunning())
        return 0;

    CrossLibraryLinker linker;
    CrossLibraryLinker::initialize();
    const QString resources = SystemPaths::resourceFolder();
    PathHandler::setPath("IMAGES", resources + QStringLiteral("/Images"));

    const QString locale = Utilities::getInstance()->getLocale();
    const QString translations = resources + QStringLiteral("/Translations");
    QTranslator qtTranslator;
    loadTranslator(qtTranslator, QStringLiteral("qt_") + locale, translations);
    QTranslator programTranslator;
    loadTranslator(
        programTranslator, QStringLiteral("TintoroProfilingApplications_") + locale, translations);

    QPixmap splashPixmap(PathHandler::getFile("IMAGES", QStringLiteral("TN_Display_Splash.png")));
    const QString version = QCoreApplication::translate("main", "Version %1")
                                .arg(Utilities::getInstance()->getVersionNumber());
    TransparentSplashScreen splash(splashPixmap, version, QRect(QPoint(316, 50), QPoint(500, 79)));
    // Closing the main window ends the program even while the splash still shows.
    splash.setAttribute(Qt::WA_QuitOnClose, false);
    splash.show();
    QCoreApplication::processEvents();

    AppModel::setStyleSheet();
    // Video links and the help button reach the program's own services.
    LookResources::setMediaPlayerLauncher([](const QString &videoName) {
        ControlResourceHelper::getInstance()->launchMediaPlayer(videoName);
    });

    Utilities *utilities = Utilities::getInstance();
    MeasurementLogger *miscLogger = MeasurementLogger::getInstance(QStringLiteral("Misc.txt"));
    auto *controllerFactory = new WizardControllerFactory;
    BroltSettings *settings = BroltSettings::getInstance();
    // Kept for the whole process, as the profile objects may log through it to the end.
    static ProfileSDKWrapper *profileWrapper = new ProfileSDKWrapper(miscLogger, utilities);
    ProfileUtility profileUtility(profileWrapper, miscLogger, settings, utilities);
    DeviceProfileRecordManager recordManager(new DeviceProfileRecordWriter);
    DisplayBranchData displayData(settings, utilities);

    auto *keloWrapper = new KeloD3SDKWrapper(settings, *utilities, &displayData);
    auto *driver = new KeloD3Driver(keloWrapper);
    driver->initializeDriver(utilities->getDeviceSupported());

    static BaseWizardPageModel *parentModel = nullptr;
    parentModel = new BaseWizardPageModel(displayData);
    MonitorCalibrationLauncherModel launcherModel(parentModel, controllerFactory, displayData,
        settings, recordManager, *utilities, profileUtility, profileUtility, driver, true);
    MonitorCalibrationLauncherView mainWindow(driver, *utilities, settings, &launcherModel);
    BaseLauncherPresenter::getInstance()->setModelView(&launcherModel, &mainWindow);
    // Closing the main window ends the program, even while the patch window still shows.
    QObject::connect(&mainWindow, &BaseLauncherView::sgCloseMainWindow, &application,
        &QCoreApplication::quit, Qt::QueuedConnection);
    // A logout or a closed terminal ends the program the same way, the displays put back.
    EndSignals endSignals;
    // The install tool is waited for in this thread, where the signal is taken only after it:
    // a signal that comes meanwhile stops the tool, and the save goes on to its end at once.
    VetrixInterposeStopInstallToolOn(endSignals.waitingSignalsFd());
    // Once taken, the end runs as a close does: a signal after it cuts no put-back short.
    QObject::connect(
        &endSignals, &EndSignals::sgEndRequested, [] { VetrixInterposeStopInstallToolOn(-1); });
    QObject::connect(&endSignals, &EndSignals::sgEndRequested, &mainWindow, &QWidget::close);

    mainWindow.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QSettings windowSettings;
    placeMainWindow(mainWindow, windowSettings);
    mainWindow.setFixedSize(mainWindow.width(), mainWindow.height());
    mainWindow.setVisible(true);
    mainWindow.raise();
    mainWindow.activateWindow();
    mainWindow.showNormal();
    splash.hideWhenReady();
    if (mainWindow.welcomeModel()->shouldShowPage()) {
        mainWindow.welcomeView()->showPage();
        mainWindow.welcomeView()->raise();
    }
    application.disableSleep();

    int result = 0;
    if (utilities->numInstancesOfProcessRunning(PROGRAM_NAME) < 2)
        result = QApplication::exec();
    // The displays are back: a signal from here on ends the program at once.
    endSignals.release();
    VetrixInterposeStopInstallToolOn(-1);

    application.enableSleep();
    windowSettings.setValue(GEOMETRY_KEY, mainWindow.saveGeometry());
    // The pages use the controller factory's services: the controller goes first.
    launcherModel.deleteController();
    delete controllerFactory;
    delete driver;
    NetworkLaunchManager::getInstance()->terminateActiveConnections();
    // A monitor that still holds a write of its controls, an adjustment's worker or the
    // adjustment's last request does not hold the program: neither may outlive the libraries
    // it is in, so the process ends here, its files closed; the controls not yet written wait
    // in the record for the next start.
    if (DisplayOriginals::controlsStillBeingWritten()
        || VessondDDCCalibratorThread::workersStillRunning()
        || VessondDDCCalibratorThread::libraryInUse()) {
        windowSettings.sync();
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
