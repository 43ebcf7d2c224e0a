#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QString>

#include <functional>

class QPixmap;
class QProgressDialog;

// Images of the application's folder, web addresses in the system browser, and help videos:
// the remote one in the user's language when the maker's server has it, else the local copy.
class ControlResourceHelper : public QObject
{
    Q_OBJECT
public:
    static QString basePath;
    static const QString imageFolder;
    static const QString videoFolder;
    static QString VIDEO_URL_BASE;

    // The user interface's locale ("zh_TW") and whether the maker's server answers.
    using LocaleSource = std::function<QString()>;
    using ServerCheck = std::function<bool()>;

    static ControlResourceHelper *getInstance();

    ControlResourceHelper(LocaleSource locale, ServerCheck serverReachable);
    ~ControlResourceHelper() override;

    // A missing or unreadable file leaves the pixmap null.
    static void loadImagePixmapFromFile(QPixmap &pixmap, const QString &name);
    // An address that does not form a URL is ignored.
    static void launchBrowser(const QString &address);
    void launchMediaPlayer(const QString &videoName);

    QProgressDialog *progressDialog() const { return _progressDialog.data(); }
    QString remoteVideoUrl() const { return _remoteVideoUrl; }
    // The message that no copy of the video was found, while it is shown.
    QMessageBox *notFoundMessage() const { return _notFoundMessage.data(); }

public slots:
    void onVideoRequestFinished(bool found);
    void onVideoCancel();

private:
    void playLocalVideo();
    static QString applicationFolder();

    QString _videoName;
    QString _remoteVideoUrl;
    QScopedPointer<QProgressDialog> _progressDialog;
    LocaleSource _locale;
    ServerCheck _serverReachable;
    QPointer<QMessageBox> _notFoundMessage;
};
