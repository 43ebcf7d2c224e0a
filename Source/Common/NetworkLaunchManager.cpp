/*
 * Runs the file-presence probes. One shared access manager sends each GET, and each probe gets a
 * self-deleting connector that watches the reply and signals the caller's slot. Guarded pointers
 * to live connectors let terminateActiveConnections silence them, and connectors call back into
 * resendRedirect to follow redirects on the same manager.
 */
#include "NetworkLaunchManager.h"

#include "NetworkLaunchManagerSignalConnector.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

NetworkLaunchManager::NetworkLaunchManager()
    : _accessManager(new QNetworkAccessManager)
{ }

NetworkLaunchManager *NetworkLaunchManager::getInstance()
{
    // Never destroyed: probes may still be answering while the program ends.
    static NetworkLaunchManager *const instance = new NetworkLaunchManager;
    return instance;
}

QNetworkReply *NetworkLaunchManager::get(const QUrl &url)
{
    return _accessManager->get(QNetworkRequest(url));
}

void NetworkLaunchManager::isFilePresent(const QString &url, QObject *receiver, const char *slot)
{
    auto *connector = new NetworkLaunchManagerSignalConnector(get(QUrl(url)));
    QObject::connect(connector, SIGNAL(sgReplyFinished(bool)), receiver, slot);
    // Prunes entries whose connector already deleted itself (QPointer now null), so the list holds
    // only live probes.
    _connectors.removeAll(QPointer<NetworkLaunchManagerSignalConnector>());
    _connectors.append(connector);
}

void NetworkLaunchManager::terminateActiveConnections()
{
    // A null entry means that probe already answered and is gone, so only live connectors are
    // abandoned.
    for (const QPointer<NetworkLaunchManagerSignalConnector> &connector : qAsConst(_connectors)) {
        if (connector)
            connector->abandon();
    }
    _connectors.clear();
    // Each connector has let go of its reply first, so deleting the old manager with its
    // outstanding replies leaves no connector pointing at one.
    _accessManager.reset(new QNetworkAccessManager);
}

bool NetworkLaunchManager::resendRedirect(NetworkLaunchManagerSignalConnector *connector)
{
    QNetworkReply *old = connector->currentReply();
    const QUrl target = old->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        return false;
    const QUrl resolved = old->url().resolved(target);
    // Only web addresses: a server must not make the probe look at local files.
    const QString scheme = resolved.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Unhooked before deleteLater, so the old reply's later finished or error signals never reach
    // the connector.
    old->disconnect(connector);
    old->deleteLater();
    connector->setCurrentReply(get(resolved));
    return true;
}
