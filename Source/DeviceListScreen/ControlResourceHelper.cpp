/*
 * Loads images from the application's resource folder, opens addresses in the system browser and
 * plays help videos. launchMediaPlayer plays the local copy at once for English or when the server
 * does not answer; otherwise it shows the progress dialog and asks NetworkLaunchManager whether
 * the remote video exists. onVideoRequestFinished then opens that address in the browser or falls
 * back to the local copy, and cancelling the dialog also falls back. When no local copy exists
 * either, a message says so. One shared instance is made on first use and deleted by a Qt post
 * routine.
 */
#include "ControlResourceHelper.h"

#include "IProcesses.h"
#include "NetworkLaunchManager.h"
#include "SystemPaths.h"
#include "SystemServices.h"
#include "Utilities.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QSettings>
#include <QUrl>

QString ControlResourceHelper::basePath;
const QString ControlResourceHelper::imageFolder = QStringLiteral("/Images/");
const QString ControlResourceHelper::videoFolder = QStringLiteral("/Videos/");
// A template for three arguments (video name, language, platform), which the "VideoURL" setting
// replaces in the constructor.
QString ControlResourceHelper::VIDEO_URL_BASE = QStringLiteral(TINTORO_VIDEO_URL_BASE);

namespace {
// Returned by reference so that destroySharedInstance can reset the pointer; after that,
// getInstance returns null, because its flag is already set and nothing recreates the instance.
ControlResourceHelper *&sharedInstance()
{
    static ControlResourceHelper *instance = nullptr;
    return instance;
}

// Runs first in the application's destructor, while widgets can still be destroyed.
void destroySharedInstance()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}
} // namespace

ControlResourceHelper *ControlResourceHelper::getInstance()
{
    // The initializer of a function-local static runs only once, so only one instance is made and
    // only one post routine is registered.
    static const bool created = [] {
        sharedInstance()
            = new ControlResourceHelper([] { return Utilities::getInstance()->getLocale(); },
                [] { return Utilities::getInstance()->pingVarnexServer(); });
        qAddPostRoutine(destroySharedInstance);
        return true;
    }();
    Q_UNUSED(created);
    return sharedInstance();
}

ControlResourceHelper::ControlResourceHelper(LocaleSource locale, ServerCheck serverReachable)
    : _progressDialog(new QProgressDialog)
    , _locale(std::move(locale))
    , _serverReachable(std::move(serverReachable))
{
    const QSettings settings;
    if (settings.contains(QStringLiteral("VideoURL")))
        VIDEO_URL_BASE = settings.value(QStringLiteral("VideoURL")).toString();

    // The value goes from 0 at the request to 2 at the answer; reaching the maximum closes the
    // dialog because of auto-close.
    _progressDialog->setRange(0, 2);
    _progressDialog->setMinimumDuration(2000);
    _progressDialog->setAutoClose(true);
    const QUrl site(QStringLiteral(TINTORO_VIDEO_SITE));
    // Both parts are HTML-escaped because the label renders rich text; the link shows the host and
    // opens the full address.
    auto *label = new QLabel(tr("Searching For Video on %1")
                                 .arg(QStringLiteral("<a href=\"%1\">%2</a>")
                                          .arg(site.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                              site.host().toHtmlEscaped())));
    label->setOpenExternalLinks(true);
    _progressDialog->setLabel(label);
    // Without this the dialog would show itself a few seconds after construction.
    _progressDialog->reset();
    connect(_progressDialog.data(), &QProgressDialog::canceled, this,
        &ControlResourceHelper::onVideoCancel);
}

ControlResourceHelper::~ControlResourceHelper()
{
    // A message the user has not closed yet has no parent that would take it along.
    delete _notFoundMessage.data();
}

QString ControlResourceHelper::applicationFolder()
{
    // Empty when the program's own folder is unknown; never a folder at the root.
    if (basePath.isEmpty())
        basePath = SystemPaths::resourceFolder();
    return basePath;
}

void ControlResourceHelper::loadImagePixmapFromFile(QPixmap &pixmap, const QString &name)
{
    const QString folder = applicationFolder();
    const QString path = folder + imageFolder + name + QStringLiteral(".png");
    // For example, name "logo" gives "<folder>/Images/logo.png"; any failure leaves a null pixmap.
    if (folder.isEmpty() || !QFileInfo::exists(path) || !pixmap.load(path))
        pixmap = QPixmap();
}

void ControlResourceHelper::launchBrowser(const QString &address)
{
    Utilities::getInstance()->launchBrowserWithUrl(address);
}

void ControlResourceHelper::launchMediaPlayer(const QString &videoName)
{
    _videoName = videoName;
    QString language = _locale();
    // For example, "zh_TW" becomes "zh-tw" with the short code "ZH", and "de_DE" becomes "de-de"
    // with "DE".
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    language = language.toLower();
    const QString shortLanguage = language.left(2).toUpper();
    // For English the server is never asked, because the check short-circuits.
    if (shortLanguage == QLatin1String("EN") || !_serverReachable()) {
        playLocalVideo();
        return;
    }

    _progressDialog->setValue(0);
    _progressDialog->show();
    if (QWidget *active = QApplication::activeWindow()) {
        const QPoint centre = active->geometry().center();
        _progressDialog->move(
            centre.x() - _progressDialog->width() / 2, centre.y() - _progressDialog->height() / 2);
    }
    // Percent-encoded, so that a name with "&", "#" or "=" stays one query value.
    const auto queryValue
        = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // Chinese passes the full tag ("zh-tw") so its variants stay apart; every other language
    // passes only its two-letter code.
    _remoteVideoUrl = VIDEO_URL_BASE.arg(queryValue(videoName),
        queryValue(shortLanguage == QLatin1String("ZH") ? language : shortLanguage),
        QStringLiteral("MAC"));
    // The answer arrives later through the named slot, so this method returns while the dialog
    // stays shown.
    NetworkLaunchManager::getInstance()->isFilePresent(
        _remoteVideoUrl, this, SLOT(onVideoRequestFinished(bool)));
}

void ControlResourceHelper::onVideoRequestFinished(bool found)
{
    _progressDialog->setValue(2);
    if (found) {
        launchBrowser(_remoteVideoUrl);
        _progressDialog->hide();
    } else {
        playLocalVideo();
    }
}

void ControlResourceHelper::onVideoCancel()
{
    // The cancelled search ends here, and the local copy is used instead of waiting.
    NetworkLaunchManager::getInstance()->terminateActiveConnections();
    playLocalVideo();
}

void ControlResourceHelper::playLocalVideo()
{
    _progressDialog->hide();
    const QString folder = applicationFolder();
    const QString path = folder + videoFolder + _videoName + QStringLiteral(".mov");
    if (!folder.isEmpty() && QFileInfo::exists(path)) {
        SystemServices::instance().processes().openUrl(QUrl::fromLocalFile(path));
        return;
    }
    // A click that does nothing looks broken: say that there is no video to show.
    delete _notFoundMessage.data();
    _notFoundMessage = new QMessageBox(QMessageBox::Information, tr("Video Instructions"),
        tr("The video instructions for this step could not be found.\nThe Help button shows "
           "the written instructions."),
        QMessageBox::Ok, QApplication::activeWindow());
    _notFoundMessage->setObjectName(QStringLiteral("videoNotFoundMessage"));
    _notFoundMessage->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and blocks only the parent window.
    _notFoundMessage->open();
}
