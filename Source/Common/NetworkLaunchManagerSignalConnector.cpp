/*
 * Turns one probe reply into a single yes or no. readyRead, finished and errorOccurred all funnel
 * into the same checks, and _done keeps a later signal from answering twice. A redirect swaps the
 * watched reply through the manager, counting hops against MAX_REDIRECTS. After answering or being
 * abandoned the object schedules its own deletion, and its destructor schedules deletion of any
 * reply it still holds.
 */
#include "NetworkLaunchManagerSignalConnector.h"

#include "NetworkLaunchManager.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

NetworkLaunchManagerSignalConnector::NetworkLaunchManagerSignalConnector(QNetworkReply *reply)
{
    setCurrentReply(reply);
    // The shared manager raises this for every reply it carries, so the slot checks that the
    // asking reply is its own.
    connect(NetworkLaunchManager::getInstance()->accessManager(),
        &QNetworkAccessManager::authenticationRequired, this,
        &NetworkLaunchManagerSignalConnector::onAuthenticationRequired);
}

NetworkLaunchManagerSignalConnector::~NetworkLaunchManagerSignalConnector()
{
    if (_reply)
        _reply->deleteLater();
}

void NetworkLaunchManagerSignalConnector::setCurrentReply(QNetworkReply *reply)
{
    _reply = reply;
    connectReply();
}

void NetworkLaunchManagerSignalConnector::connectReply()
{
    // readyRead is wired as well, so an answer can come once a status is known rather than after
    // the whole body.
    connect(_reply, &QNetworkReply::readyRead, this,
        &NetworkLaunchManagerSignalConnector::onReplyFinished);
    connect(_reply, &QNetworkReply::finished, this,
        &NetworkLaunchManagerSignalConnector::onReplyFinished);
    connect(_reply, &QNetworkReply::errorOccurred, this,
        &NetworkLaunchManagerSignalConnector::onReplyError);
}

void NetworkLaunchManagerSignalConnector::answer(bool present)
{
    _done = true;
    emit sgReplyFinished(present);
    // Deferred deletion, since this runs inside one of this object's own slots.
    deleteLater();
}

void NetworkLaunchManagerSignalConnector::abandon()
{
    _done = true;
    if (_reply)
        _reply->disconnect(this);
    _reply = nullptr;
    // Drops every connection this object has, the caller's slot included, so no answer can still
    // be emitted.
    disconnect();
    deleteLater();
}

bool NetworkLaunchManagerSignalConnector::handleRedirect()
{
    if (!_reply || _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().isEmpty())
        return false;
    // Raised before comparing: with MAX_REDIRECTS 10 the eleventh redirect is refused, and the
    // reply is then judged by its own status.
    if (++_redirectCount > NetworkLaunchManager::MAX_REDIRECTS)
        return false;
    return NetworkLaunchManager::getInstance()->resendRedirect(this);
}

void NetworkLaunchManagerSignalConnector::onReplyFinished()
{
    if (_done || !_reply)
        return;
    if (handleRedirect())
        return;
    // Only a success status means the file is there: an error page also brings a body.
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        // Any 2xx answers yes; a 404, or a 3xx whose redirect was refused, answers no.
        answer(code >= 200 && code < 300);
        return;
    }
    // Without a status yet nothing is decided before the reply ends.
    if (!_reply->isFinished())
        return;
    answer(_reply->error() == QNetworkReply::NoError);
}

void NetworkLaunchManagerSignalConnector::onReplyError(QNetworkReply::NetworkError code)
{
    if (_done)
        return;
    // errorOccurred carrying NoError falls through to the ordinary checks.
    if (code != QNetworkReply::NoError) {
        answer(false);
        return;
    }
    onReplyFinished();
}

void NetworkLaunchManagerSignalConnector::onAuthenticationRequired(
    QNetworkReply *reply, QAuthenticator *)
{
    // No credentials are given; what the closed reply reports next decides.
    if (reply == _reply)
        reply->close();
}
