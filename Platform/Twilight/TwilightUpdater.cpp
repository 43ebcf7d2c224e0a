/*
 * Runs update checks for the single shared updater. checkForUpdates starts one GET of the feed,
 * bounded in size and by a single-shot deadline. onReplyFinished turns the reply into an outcome
 * and a message. finish records that outcome, may open a message box, then calls the caller's
 * checkFinished and emits sgCheckFinished. The updater is created on the first instance() call and
 * deleted by a post routine as the application object goes. configure sets the callbacks and
 * context, and forgetContext clears them together.
 */
#include "TwilightUpdater.h"

#include "Appcast.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
TwilightUpdater *&sharedUpdater()
{
    // Parentless, so only destroySharedUpdater frees it.
    static TwilightUpdater *updater = nullptr;
    return updater;
}

// Runs in the application's destructor, while the report window can still be destroyed.
void destroySharedUpdater()
{
    delete sharedUpdater();
    // Reset, so that existingInstance returns null and the C calls become no-ops after teardown.
    sharedUpdater() = nullptr;
}
} // namespace

TwilightUpdater::TwilightUpdater(QObject *parent)
    : QObject(parent)
    , _network(new QNetworkAccessManager(this))
    , _deadline(new QTimer(this))
{
    _deadline->setSingleShot(true);
    _deadline->setInterval(DEFAULT_TIME_LIMIT_MS);
    // Aborting makes the reply finish with an error. _timedOut lets onReplyFinished report the
    // time limit instead of the abort. The guard covers a timeout with no reply left.
    connect(_deadline, &QTimer::timeout, this, [this] {
        if (!_running)
            return;
        _timedOut = true;
        _running->abort();
    });
    // A feed may move, but never from https down to http.
    _network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

TwilightUpdater::~TwilightUpdater()
{
    // The report window has no parent, so it is deleted here. The QPointer is null if the window
    // already closed and deleted itself.
    delete _report.data();
}

TwilightUpdater *TwilightUpdater::instance()
{
    if (!sharedUpdater()) {
        sharedUpdater() = new TwilightUpdater(nullptr);
        // Registered once, together with the first creation, so the updater is deleted exactly
        // once.
        qAddPostRoutine(destroySharedUpdater);
    }
    return sharedUpdater();
}

TwilightUpdater *TwilightUpdater::existingInstance()
{
    return sharedUpdater();
}

bool TwilightUpdater::isAcceptedFeed(const QUrl &feed)
{
    if (!feed.isValid() || feed.isRelative())
        return false;
    const QString scheme = feed.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return !feed.toLocalFile().isEmpty();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !feed.host().isEmpty();
}

void TwilightUpdater::configure(const QUrl &feed, int (*applicationBusy)(void *),
    void (*checkFinished)(void *), void *context, void (*showWindow)(void *, void *))
{
    _feed = feed;
    _applicationBusy = applicationBusy;
    _checkFinished = checkFinished;
    _showWindow = showWindow;
    _context = context;
}

void TwilightUpdater::forgetContext(void *context)
{
    // Only the context that configure stored is cleared; a call with any other context changes
    // nothing.
    if (_context != context)
        return;
    _applicationBusy = nullptr;
    _checkFinished = nullptr;
    _showWindow = nullptr;
    _context = nullptr;
}

void TwilightUpdater::setTimeLimit(int milliseconds)
{
    _deadline->setInterval(milliseconds);
}

int TwilightUpdater::timeLimit() const
{
    return _deadline->interval();
}

void TwilightUpdater::checkForUpdates(bool userRequested)
{
    // One check at a time; a second request while one runs joins it, and a user's request
    // still ends in a report.
    if (_running) {
        // A user request that joins an automatic check still gets a window, even when nothing
        // newer is found.
        _userWaiting = _userWaiting || userRequested;
        return;
    }
    _userWaiting = userRequested;
    _timedOut = false;
    QNetworkRequest request(_feed);
    // At most five hops, each also bound by the no-less-safe policy set in the constructor.
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = _network->get(request);
    _running = reply;
    // Once more than MAX_FEED_BYTES have arrived, the reply aborts and then finishes with an
    // error, which is reported as an unreadable feed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MAX_FEED_BYTES)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    // The deadline runs from the request, so connecting, redirects and the download all count
    // against it.
    _deadline->start();
}

void TwilightUpdater::onReplyFinished(QNetworkReply *reply)
{
    // deleteLater rather than delete, because this runs from the reply's own finished signal.
    reply->deleteLater();
    _running.clear();
    _deadline->stop();
    const bool userRequested = _userWaiting;
    _userWaiting = false;
    const QString application = QCoreApplication::applicationName();
    // The limit is rounded up to whole seconds, at least 1: 30000 ms gives 30, 1500 gives 2 and
    // 200 gives 1.
    if (_timedOut) {
        _timedOut = false;
        finish(FeedUnreadable,
            tr("%1 could not read the list of releases: the server did not answer within %2 "
               "seconds.")
                .arg(application)
                .arg(qMax(1, (_deadline->interval() + 999) / 1000)),
            userRequested);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(FeedUnreadable,
            tr("%1 could not read the list of releases (%2).")
                .arg(application, reply->errorString()),
            userRequested);
        return;
    }
    // Reading one byte past the cap catches an oversized body that arrived without the progress
    // abort; a body of 1048577 bytes is refused.
    const QByteArray body = reply->read(MAX_FEED_BYTES + 1);
    Appcast appcast;
    QString error;
    const AppcastItem *newest = nullptr;
    // An oversized body, a parse failure and a feed with no versioned item all share one message;
    // the parse error text is not shown.
    if (body.size() > MAX_FEED_BYTES || !appcast.parse(body, &error)
        || !(newest = appcast.newestItem())) {
        finish(FeedUnreadable,
            tr("%1 could not read the list of releases: it holds no release it understands.")
                .arg(application),
            userRequested);
        return;
    }
    // Stored before the comparison, so it reflects the feed even when the running version is the
    // newer one.
    _lastNewestVersion = newest->version;
    const QString running = QCoreApplication::applicationVersion();
    if (Appcast::compareVersions(newest->version, running) > 0) {
        QString text = tr("%1 %2 is available; you have %3.")
                           .arg(application, newest->shortVersion, running);
        if (!newest->downloadAddress.isEmpty())
            text += QLatin1Char('\n')
                + tr("It can be downloaded from %1").arg(newest->downloadAddress);
        // An available update is told unless the check was automatic and the busy callback returns
        // non-zero. Without a callback the application never counts as busy.
        const bool busy = _applicationBusy && _applicationBusy(_context) != 0;
        finish(UpdateAvailable, text, userRequested || !busy);
        return;
    }
    // This is also reached when the running version is higher than anything in the feed.
    finish(UpToDate, tr("%1 %2 is the newest version available.").arg(application, running),
        userRequested);
}

void TwilightUpdater::finish(Outcome outcome, const QString &text, bool tellUser)
{
    _lastOutcome = outcome;
    if (tellUser) {
        // Only one report lives at a time; an earlier window that is still open is deleted first.
        delete _report.data();
        _report = new QMessageBox(
            outcome == FeedUnreadable ? QMessageBox::Warning : QMessageBox::Information,
            tr("Software Update"), QString(), QMessageBox::Ok);
        _report->setObjectName(QStringLiteral("TwilightReport"));
        // The feed is outside input: it is shown as it is, never interpreted as markup.
        _report->setTextFormat(Qt::PlainText);
        _report->setText(text);
        _report->setAttribute(Qt::WA_DeleteOnClose);
        // A report left open does not keep the application running.
        _report->setAttribute(Qt::WA_QuitOnClose, false);
        _report->setWindowModality(Qt::NonModal);
        // The window is handed over as a void pointer to a QWidget, together with the stored
        // context.
        if (_showWindow)
            _showWindow(static_cast<QWidget *>(_report.data()), _context);
        else
            _report->show();
    }
    // Called for every outcome, whether the user was told or not, and before the Qt signal.
    if (_checkFinished)
        _checkFinished(_context);
    emit sgCheckFinished(outcome);
}
