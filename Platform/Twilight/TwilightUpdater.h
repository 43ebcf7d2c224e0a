#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The framework's one updater: fetches the appcast, compares its newest release with the running
// version (QCoreApplication::applicationVersion) and tells the user in a window of its own. It
// never downloads a release and never starts a program.
class TwilightUpdater : public QObject
{
    Q_OBJECT
public:
    enum Outcome { NotChecked, UpdateAvailable, UpToDate, FeedUnreadable };

    // Appcasts larger than this are refused rather than held in memory.
    static const qint64 MAX_FEED_BYTES = 1024 * 1024;
    // A server that takes the connection and never answers would hold every later check.
    static constexpr int DEFAULT_TIME_LIMIT_MS = 30000;

    ~TwilightUpdater() override;

    static TwilightUpdater *instance();
    // Null before the framework was initialised.
    static TwilightUpdater *existingInstance();
    static bool isAcceptedFeed(const QUrl &feed);

    void configure(const QUrl &feed, int (*applicationBusy)(void *), void (*checkFinished)(void *),
        void *context, void (*showWindow)(void *, void *) = nullptr);
    // A request while a check runs joins it; the user who asked is told how it ended.
    void checkForUpdates(bool userRequested);
    // Each check's time limit; the end of it is reported as a failed check.
    void setTimeLimit(int milliseconds);
    int timeLimit() const;
    void forgetContext(void *context);

    QUrl feed() const { return _feed; }
    Outcome lastOutcome() const { return _lastOutcome; }
    QString lastNewestVersion() const { return _lastNewestVersion; }
    // The window of the latest report; null when the check told the user nothing.
    QMessageBox *reportWindow() const { return _report; }

signals:
    void sgCheckFinished(int outcome);

private:
    explicit TwilightUpdater(QObject *parent);
    void onReplyFinished(QNetworkReply *reply);
    void finish(Outcome outcome, const QString &text, bool tellUser);

    QNetworkAccessManager *_network;
    QUrl _feed;
    int (*_applicationBusy)(void *) = nullptr;
    void (*_checkFinished)(void *) = nullptr;
    void (*_showWindow)(void *, void *) = nullptr;
    void *_context = nullptr;
    QPointer<QNetworkReply> _running;
    // Someone asked for the running check from the menu.
    bool _userWaiting = false;
    QTimer *_deadline;
    bool _timedOut = false;
    Outcome _lastOutcome = NotChecked;
    QString _lastNewestVersion;
    QPointer<QMessageBox> _report;
};
