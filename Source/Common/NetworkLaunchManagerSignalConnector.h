#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <QAuthenticator>

// Watches one probe's reply and answers once; deletes itself after answering.
class NetworkLaunchManagerSignalConnector : public QObject
{
    Q_OBJECT
public:
    explicit NetworkLaunchManagerSignalConnector(QNetworkReply *reply);
    ~NetworkLaunchManagerSignalConnector() override;

    // True when the reply names a redirection target and the request was sent again.
    bool handleRedirect();
    // Silences the probe for good, as when its connections are ended.
    void abandon();

    QNetworkReply *currentReply() const { return _reply; }
    void setCurrentReply(QNetworkReply *reply);
    int redirectCount() const { return _redirectCount; }

signals:
    void sgReplyFinished(bool present);

public slots:
    void onReplyFinished();
    void onReplyError(QNetworkReply::NetworkError code);
    void onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);

private:
    void answer(bool present);
    void connectReply();

    bool _done = false;
    QPointer<QNetworkReply> _reply;
    int _redirectCount = 0;
};
