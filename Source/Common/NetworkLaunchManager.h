#pragma once

#include <QList>
#include <QPointer>
#include <QScopedPointer>
#include <QString>

class NetworkLaunchManagerSignalConnector;
class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QUrl;

// Asks whether a remote file can be fetched before the program opens it for the user: one GET,
// redirects followed, a single yes or no delivered to the caller's slot.
class NetworkLaunchManager
{
public:
    // Redirect chains longer than this answer no; a loop would otherwise never end.
    static const int MAX_REDIRECTS = 10;

    static NetworkLaunchManager *getInstance();

    // The answer arrives later as a call of receiver's slot (Qt's SLOT() notation, one bool).
    void isFilePresent(const QString &url, QObject *receiver, const char *slot);
    // Ends every pending probe; none of them answers. Later probes work normally.
    void terminateActiveConnections();
    // Sends the connector's request again for its reply's redirection target.
    bool resendRedirect(NetworkLaunchManagerSignalConnector *connector);

    QNetworkReply *get(const QUrl &url);
    QNetworkAccessManager *accessManager() const { return _accessManager.data(); }

private:
    NetworkLaunchManager();

    QScopedPointer<QNetworkAccessManager> _accessManager;
    QList<QPointer<NetworkLaunchManagerSignalConnector>> _connectors;
};
