/*
 * Application-wide helper for paths, names, URLs, locale codes and version strings. It also shows
 * message boxes, plays sounds, keeps the screen saver away and starts the tray process.
 * getInstance creates one shared instance lazily with the settings singleton, which the instance
 * deletes when destroyed. Profile and sound paths are fixed at construction from the resource
 * folder, while sound effects are made on first play and reused. Two optional timers drive
 * periodic work: one reports user activity through a replaceable reporter, the other runs the
 * device framework's loop once per tick.
 */
#include "Utilities.h"

#include "BroltSettings.h"
#include "FileUtility.h"
#include "IProcesses.h"
#include "Logger.h"
#include "PatchMeasurementData.h"
#include "QtUnicodeUtil.h"
#include "SystemPaths.h"
#include "SystemServices.h"
#include "VarnexDevice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <ctime>
#include <memory>

// Stripped by removeInvalidCharacters, compared without regard to case.
const QString PRIMARY_MONITOR_TAG = QObject::tr(" (Primary Display)");
const QString INITIAL_DEVICE_STATUS_MESSAGE = QObject::tr("Profile Me");
const QString CMYK_PRINTER_STATUS_MESSAGE = QObject::tr("Cannot profile CMYK printers");

const QString Utilities::LAB_PROFILE = QStringLiteral("Lab-Profile.icm");
const QString Utilities::RGB_PROFILE = QStringLiteral("sRGB-Profile.icc");
const QString Utilities::CMYK_PROFILE = QStringLiteral("CMYK-Profile.icc");
// These constants keep doubled separators; paths built from them go through QDir::cleanPath or
// plainFolder.
const QString Utilities::PROFILE_FOLDER = QStringLiteral("//Profiles//");
const QString Utilities::TINTORO_APP_NAME = QStringLiteral("TintoroCalibrate");
const QString Utilities::VELMORA_APP_NAME = QStringLiteral("TintoroPallette");
const QString Utilities::VARNEX_DIRECTORY = QStringLiteral("//Varnex");
const QString Utilities::APP_DIRECTORY_PAVKO_DISPLAY = QStringLiteral("//TintoroDisplay//");
const QString Utilities::SOUND_FOLDER = QStringLiteral("//sounds");
const QString Utilities::SOUND_CALIBRATION_STARTED = QStringLiteral("//calstarted.wav");
const QString Utilities::SOUND_CALIBRATION_FAILED = QStringLiteral("//calfailed.wav");
const QString Utilities::SOUND_OPENLID = QStringLiteral("//opencover.wav");
const QString Utilities::SOUND_NEXT_MEASUREMENT = QStringLiteral("//measure.wav");
const QString Utilities::TRAY_PROCESS_NAME = QStringLiteral("TintoroDisplayTray");

namespace {
// Set by getInstance and cleared by the destructor only when that instance is the one destroyed.
Utilities *s_instance = nullptr;

// A folder path of doubled separators made plain, keeping a trailing "/" when it had one.
QString plainFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    // For example, "/a//b//" becomes "/a/b/" and "/a//b" becomes "/a/b".
    return path.endsWith(QLatin1Char('/')) ? clean + QLatin1Char('/') : clean;
}

void reportUserActivityToSession()
{
    // The simulated platform keeps the real session's screen saver out of the tests.
    if (SystemServices::instance().backend() != SystemServices::Backend::Linux)
        return;
    // Without a session bus nothing is sent. The message is sent without waiting for a reply.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.send(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("SimulateUserActivity")));
}
} // namespace

// Takes ownership of the settings. Profile paths are resolved once here and are empty when the
// resource folder is unknown.
Utilities::Utilities(BroltSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _labProfilePath(SystemPaths::getLabProfilePath())
    , _rgbProfilePath(SystemPaths::getRgbProfilePath())
    , _cmykProfilePath(SystemPaths::getCMYKProfilePath())
    , _applicationFolderName(APP_DIRECTORY_PAVKO_DISPLAY)
    , _userActivityReporter(&reportUserActivityToSession)
{
    // Without a resource folder no sound paths are registered, so playSound does nothing for any
    // status.
    const QString resources = SystemPaths::resourceFolder();
    if (!resources.isEmpty()) {
        const QString folder = resources + SOUND_FOLDER;
        _soundPaths.insert(
            SoundCalibrationStarted, QDir::cleanPath(folder + SOUND_CALIBRATION_STARTED));
        _soundPaths.insert(
            SoundCalibrationFailed, QDir::cleanPath(folder + SOUND_CALIBRATION_FAILED));
        _soundPaths.insert(SoundOpenLid, QDir::cleanPath(folder + SOUND_OPENLID));
        _soundPaths.insert(SoundNextMeasurement, QDir::cleanPath(folder + SOUND_NEXT_MEASUREMENT));
    }
    // Off until asked for: every observer of the framework is a device wrapper, which takes its
    // answers in from the event loop by itself; a second pump would only wake the program.
    if (QCoreApplication::instance()) {
        // Made only when an application object exists; without it setEventPumpInterval does
        // nothing.
        _eventPumpTimer = new QTimer(this);
        connect(_eventPumpTimer, &QTimer::timeout, this, &Utilities::processAllEvents);
    }
}

Utilities::~Utilities()
{
    // Deletes the settings given at construction. The shared slot is cleared so the next
    // getInstance builds a fresh object.
    delete _settings;
    if (s_instance == this)
        s_instance = nullptr;
}

Utilities *Utilities::getInstance()
{
    // Later calls return the same object until it is destroyed; after that the next call creates a
    // new one.
    if (!s_instance)
        s_instance = new Utilities(BroltSettings::getInstance());
    return s_instance;
}

double Utilities::calculateDeltaE(
    const PatchMeasurementData &first, const PatchMeasurementData &second)
{
    // Lab triples are compared when both records have Lab, otherwise XYZ triples; for example, Lab
    // (50,0,0) and (53,4,0) give 5.
    const bool labMissing = !first.isLabDataAvailable() || !second.isLabDataAvailable();
    const double *a = labMissing ? first.xyz : first.lab;
    const double *b = labMissing ? second.xyz : second.lab;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

double Utilities::calculateDeltaEforCollection(
    const QList<PatchMeasurementData> &first, const QList<PatchMeasurementData> &second)
{
    // Only pairs that exist on both sides count; a shorter second list is not read past its end.
    const int count = first.size();
    if (count == 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < count && i < second.size(); ++i)
        sum += calculateDeltaE(first.at(i), second.at(i));
    // The sum is divided by the first list's size, so a first list of 4 and a second of 2 average
    // two distances over 4.
    return sum / count;
}

QString Utilities::removeInvalidCharacters(const QString &text)
{
    QString cleaned = text;
    // Removes every case-insensitive occurrence of the tag, including its leading space, then
    // trims; for example, "Monitor (primary display) " becomes "Monitor".
    cleaned.remove(PRIMARY_MONITOR_TAG, Qt::CaseInsensitive);
    return cleaned.trimmed();
}

QString Utilities::removeInvalidCharactersAndTrim(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\"*?<>|:;]"));
    QString cleaned = text;
    // Removes / " * ? < > | : ; and then backslashes, and trims; for example, "a:b/c " becomes
    // "abc".
    cleaned.remove(forbidden);
    cleaned.remove(QLatin1Char('\\'));
    return cleaned.trimmed();
}

QString Utilities::getAppDir(bool paletteApplication)
{
    // Both program paths are rebuilt on each call as siblings of this executable. Both are cleared
    // when the folder is unknown or relative.
    const QString folder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        _calibrateApplicationPath.clear();
        _paletteApplicationPath.clear();
    } else {
        _calibrateApplicationPath = folder + QLatin1Char('/') + TINTORO_APP_NAME;
        _paletteApplicationPath = folder + QLatin1Char('/') + VELMORA_APP_NAME;
    }
    return paletteApplication ? _paletteApplicationPath : _calibrateApplicationPath;
}

QString Utilities::getAppDataFolder()
{
    const QString base = FileUtility::getInstance()->getCommonAppDataPath();
    const QString maker = plainFolder(base + VARNEX_DIRECTORY);
    const QString program = plainFolder(base + VARNEX_DIRECTORY + _applicationFolderName);
    // The maker folder is created before the program folder, because createDirIfDoesNotExist makes
    // only one level. An empty base or any failed step logs and returns empty.
    if (!base.isEmpty() && createDirIfDoesNotExist(maker) && createDirIfDoesNotExist(program))
        return program;
    Logger::getInstance(DISPLAY_LOGGER)
        ->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Error creating Application Folder : %1").arg(program));
    return QString();
}

QString Utilities::getLogFolder()
{
    const QString folder = FileUtility::getInstance()->getLoggerPath();
    // Empty when no logger path is known or the folder cannot be created.
    if (folder.isEmpty() || !createDirIfDoesNotExist(folder))
        return QString();
    return folder;
}

QString Utilities::getLABProfileNameFullPath()
{
    return _labProfilePath;
}

int Utilities::getOSVersion()
{
    // A value of 5 becomes 4 the first time a kernel version is reported; any other value is
    // returned unchanged.
    if (_osVersion == 5) {
        const QString version = QSysInfo::kernelVersion();
        if (!version.isEmpty())
            _osVersion = 4;
    }
    return _osVersion;
}

SolutionEnum Utilities::getAppFlavor()
{
    return appFlavor();
}

QString Utilities::getApplicationName()
{
    // The name the user reads; the executable keeps applicationName().
    return QStringLiteral("Tintoro Display");
}

MeasurementDevice Utilities::getDeviceSupported()
{
    return deviceSupported();
}

QString Utilities::getLabProfilePath()
{
    return _labProfilePath;
}

QString Utilities::getCMYKProfilePath()
{
    return _cmykProfilePath;
}

QString Utilities::getRgbProfilePath()
{
    return _rgbProfilePath;
}

QString Utilities::getAppLevelUrlAbbreviation()
{
    return QStringLiteral("photo");
}

QString Utilities::getVersionNumber()
{
    return getApplicationVersion().toQStringNoRevision();
}

QString Utilities::getMarskVersionNumber()
{
    return getVersionNumber();
}

QString Utilities::getUpdateUrl()
{
    // constructUrl appends the language code after "language=", for example "&language=de" or
    // "&language=zh-CHS".
    return constructUrl(QStringLiteral("https://") + getHost()
        + QStringLiteral("/software/updates?type=") + getAppLevelUrlAbbreviation()
        + QStringLiteral("&version=") + getVersionNumber() + QStringLiteral("&language="));
}

QString Utilities::getHelpUrl()
{
    return constructUrl(QStringLiteral("https://") + getHost()
        + QStringLiteral("/software/online_help?type=") + getAppLevelUrlAbbreviation()
        + QStringLiteral("&language="));
}

QString Utilities::getHost()
{
    // The host from settings, or the built-in default when there are no settings or they hold no
    // host.
    const QString host = _settings ? _settings->getHostValue() : QString();
    return host.isEmpty() ? QStringLiteral(TINTORO_WEB_HOST) : host;
}

void Utilities::activateScreenSaver()
{
    // Deleting the timer stops the activity reports, so the session's screen saver can start
    // again.
    delete _screenSaverTimer;
    _screenSaverTimer = nullptr;
}

void Utilities::deactivateScreenSaver()
{
    // Any old timer is dropped first so only one exists. One report is sent at once rather than
    // waiting for the first interval.
    activateScreenSaver();
    _screenSaverTimer = new QTimer(this);
    connect(_screenSaverTimer, &QTimer::timeout, this, &Utilities::reportUserActivity);
    _screenSaverTimer->start(_userActivityInterval);
    reportUserActivity();
}

AppVersion Utilities::getApplicationVersion()
{
    return AppVersion(QCoreApplication::applicationVersion());
}

void Utilities::showMessageBox(
    const QString &title, const QString &text, bool learnMore, QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Its callers pass on what a library said.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(title);
    // Without learnMore no buttons are added, so QMessageBox supplies its own.
    QPushButton *learnMoreButton = nullptr;
    if (learnMore) {
        box.addButton(tr("OK"), QMessageBox::YesRole);
        learnMoreButton = box.addButton(tr("Learn More..."), QMessageBox::AcceptRole);
    }
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    box.exec();
    // Only a click on Learn More opens the home page; OK, Escape or closing the box do nothing
    // further.
    if (learnMoreButton && box.clickedButton() == learnMoreButton)
        launchBrowserWithUrl(tr(TINTORO_HOME_PAGE));
}

void Utilities::launchBrowserWithUrl(const QString &url)
{
    // unique_ptr<char[]> frees with delete[], matching createUnicodeString. The URL is parsed
    // tolerantly, and an invalid or empty result opens nothing.
    std::unique_ptr<char[]> utf8(QtUnicodeUtil::createUnicodeString(url));
    const QUrl address = QUrl::fromEncoded(QByteArray(utf8.get()), QUrl::TolerantMode);
    if (!address.isValid() || address.isEmpty())
        return;
    SystemServices::instance().processes().openUrl(address);
}

void Utilities::playSound(SoundStatus status)
{
    const QString path = getSoundPath(status);
    if (path.isEmpty())
        return;
    // The reference into the map lets a new effect be stored in place. Each status keeps one
    // effect, reused on later plays.
    QSoundEffect *&effect = _soundEffects[status];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->play();
}

bool Utilities::isAeroEnable()
{
    return false;
}

void Utilities::enableAero(bool) { }

bool Utilities::isWin7OrLater()
{
    // Updates the cached OS version as a side effect; the answer is always false.
    getOSVersion();
    return false;
}

void Utilities::saveAeroState()
{
    _savedAeroState = false;
}

void Utilities::restoreAeroState()
{
    enableAero(_savedAeroState);
}

void Utilities::processAllEvents()
{
    // Runs the device framework's loop once on the distributed center; this is the event pump's
    // timeout slot.
    VnxDeviceCenterRunLoopOnce(VnxDeviceCenterGetDistributedCenter());
}

void Utilities::ensureTrayRunning()
{
    // Nothing is started when any tray instance is already running, or when this program's folder
    // is unknown or relative.
    if (numInstancesOfProcessRunning(TRAY_PROCESS_NAME) > 0)
        return;
    const QString folder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return;
    // The tray lives beside this program; it is started with an argument list, never a shell.
    SystemServices::instance().processes().startDetached(
        folder + QLatin1Char('/') + TRAY_PROCESS_NAME, QStringList());
}

int Utilities::numInstancesOfProcessRunning(const QString &name)
{
    return SystemServices::instance().processes().countProcesses(name);
}

QString Utilities::getLocale()
{
    // The system locale name, except that zh_CN is reported as zh_TW when the environment's
    // message locale says zh_TW.
    const QString name = QLocale::system().name();
    if (name.compare(QLatin1String("zh_CN"), Qt::CaseInsensitive) == 0
        && operatingSystemLocale().compare(QLatin1String("zh_TW"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("zh_TW");
    return name;
}

QString Utilities::getSoundPath(SoundStatus status) const
{
    return _soundPaths.value(status);
}

void Utilities::setUserActivityInterval(int milliseconds)
{
    _userActivityInterval = milliseconds;
    // A running timer takes the new interval at once; otherwise the value is used by the next
    // deactivateScreenSaver.
    if (_screenSaverTimer)
        _screenSaverTimer->setInterval(milliseconds);
}

void Utilities::setUserActivityReporter(std::function<void()> reporter)
{
    // Replaces the session-bus reporter; an empty function makes every report do nothing.
    _userActivityReporter = std::move(reporter);
}

void Utilities::setEventPumpInterval(int milliseconds)
{
    if (!_eventPumpTimer)
        return;
    // A positive value starts or restarts the pump at that period; zero or a negative value stops
    // it.
    if (milliseconds > 0)
        _eventPumpTimer->start(milliseconds);
    else
        _eventPumpTimer->stop();
}

void Utilities::XSysSleep(unsigned long milliseconds)
{
    timespec request;
    // Splits milliseconds into seconds and nanoseconds, so 2500 becomes 2 s and 500000000 ns. No
    // remainder is requested, so an interrupted sleep ends early.
    request.tv_sec = time_t(milliseconds / 1000);
    request.tv_nsec = long(milliseconds % 1000) * 1000000L;
    nanosleep(&request, nullptr);
}

SolutionEnum Utilities::appFlavor()
{
    return SolutionTintoroDisplay;
}

MeasurementDevice Utilities::deviceSupported()
{
    return DeviceKeloD3;
}

QString Utilities::applicationName()
{
    return QStringLiteral("TintoroDisplay");
}

QString Utilities::getShortLocalName()
{
    const QLocale locale;
    // Chinese gives ZH-CHT when the environment says zh_TW and ZH-CHS otherwise. Other languages
    // give the first two letters of the default locale name, so de_DE gives de.
    if (locale.language() == QLocale::Chinese) {
        return operatingSystemLocale().compare(QLatin1String("zh_TW"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("ZH-CHT")
            : QStringLiteral("ZH-CHS");
    }
    return locale.name().left(2);
}

QString Utilities::getTwoLetterLanguageCode()
{
    return getLocale().left(2);
}

bool Utilities::createDirIfDoesNotExist(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QDir folder(path);
    // Makes only the last folder level. An empty path fails and an existing folder succeeds.
    return folder.exists() || QDir().mkdir(path);
}

bool Utilities::pingVarnexServer()
{
    QTcpSocket socket;
    socket.connectToHost(getHost(), 80);
    // Blocks for up to five seconds on a TCP connect to port 80. Only reachability is tested;
    // nothing is sent.
    const bool connected = socket.waitForConnected(5000);
    socket.abort();
    return connected;
}

QString Utilities::constructUrl(const QString &base)
{
    const QString locale = getLocale();
    const QString code = locale.left(2);
    // Chinese gets a script suffix: zh_CN gives zh-CHS, and any other zh region gives zh-CHT.
    // Other languages get the bare two letters, so fr_FR gives fr.
    if (code != QLatin1String("zh"))
        return base + code;
    return base + code + QLatin1Char('-')
        + (locale.right(2) == QLatin1String("CN") ? QStringLiteral("CHS") : QStringLiteral("CHT"));
}

QString Utilities::operatingSystemLocale()
{
    // The user's message locale as the session names it, without encoding or modifier.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // For example, zh_TW.UTF-8@variant becomes zh_TW. The first non-empty variable wins even
        // if a later one differs.
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        return value;
    }
    return QString();
}

void Utilities::reportUserActivity()
{
    // Does nothing once the reporter has been cleared.
    if (_userActivityReporter)
        _userActivityReporter();
}
