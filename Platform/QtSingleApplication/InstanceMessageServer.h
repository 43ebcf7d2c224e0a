#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Receives the messages of later instances. Each peer sends one message, gets one
// acknowledgement and is disconnected; a peer that sends too much, sends bytes that are not
// UTF-8, breaks the framing or stalls is dropped without a message.
class InstanceMessageServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultReadTimeout = 5000;

    explicit InstanceMessageServer(QObject *parent = nullptr);
    ~InstanceMessageServer() override;

    // Only the holder of the instance lock may listen: a server name left behind by a crashed
    // instance is removed first. Only the same user can connect.
    bool listen(const QString &serverName);
    bool isListening() const;

    // How long a peer may take from connecting to having sent its whole message.
    void setReadTimeout(int milliseconds);
    int readTimeout() const;

signals:
    void messageReceived(const QString &message);

private:
    struct Pending
    {
        QByteArray received;
        QTimer *deadline = nullptr;
    };

    void onNewConnection();
    void readFrom(QLocalSocket *socket);
    void drop(QLocalSocket *socket, const char *reason);
    void forget(QLocalSocket *socket);
    void acknowledge(QLocalSocket *socket, const QString &message);

    QLocalServer *m_server;
    QHash<QLocalSocket *, Pending> m_pending;
    int m_readTimeout = DefaultReadTimeout;
};
