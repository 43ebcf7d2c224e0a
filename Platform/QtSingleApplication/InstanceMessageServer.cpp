/*
 * Accepts local-socket connections from later instances and keeps a receive buffer and a deadline
 * timer per peer in m_pending. Each peer's framed message is read piece by piece as readyRead
 * fires. A complete, well-formed frame is answered with the acknowledgement byte and emitted as
 * messageReceived. Any breach goes through drop, which, like acknowledge, first calls forget so
 * that no slot of this object fires for that socket again.
 */
#include "InstanceMessageServer.h"

#include "InstanceMessageProtocol.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcServer, "tintoro.singleapplication.server")

constexpr qint64 ReadBufferSize = 64 * 1024;

// The socket file's permissions keep other users out; the peer's credentials are checked as well
// because a privileged process can connect regardless of them.
bool peerIsThisUser(const QLocalSocket *socket)
{
    // Reads the connecting process's user id from the kernel with SO_PEERCRED; a failed query
    // counts as a foreign peer.
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(
            int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length)
        != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

InstanceMessageServer::InstanceMessageServer(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // Restricts the socket file to the owning user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceMessageServer::onNewConnection);
}

InstanceMessageServer::~InstanceMessageServer() = default;

bool InstanceMessageServer::listen(const QString &serverName)
{
    // Removes a leftover socket file of the same name, which would otherwise make listen fail.
    QLocalServer::removeServer(serverName);
    if (!m_server->listen(serverName)) {
        qCWarning(lcServer) << "InstanceMessageServer.cpp: cannot listen on" << serverName << ":"
                            << m_server->errorString();
        return false;
    }
    return true;
}

bool InstanceMessageServer::isListening() const
{
    return m_server->isListening();
}

void InstanceMessageServer::setReadTimeout(int milliseconds)
{
    // Negative values become 0.
    m_readTimeout = qMax(0, milliseconds);
}

int InstanceMessageServer::readTimeout() const
{
    return m_readTimeout;
}

void InstanceMessageServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // This connection targets the socket, not this object, so the disconnect(this) in forget
        // leaves it in place and every socket still deletes itself.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            drop(socket, "peer belongs to another user");
            continue;
        }
        // Bounded, so a peer that floods stalls on its own side instead of filling our memory.
        socket->setReadBufferSize(ReadBufferSize);
        Pending &pending = m_pending[socket];
        pending.deadline = new QTimer(socket);
        pending.deadline->setSingleShot(true);
        connect(pending.deadline, &QTimer::timeout, this,
            [this, socket] { drop(socket, "peer did not finish its message in time"); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
            [this, socket] { m_pending.remove(socket); });
        pending.deadline->start(m_readTimeout);
        // Data may already be buffered from before readyRead was connected, so it is read here
        // rather than waiting for the next signal.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void InstanceMessageServer::readFrom(QLocalSocket *socket)
{
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    QByteArray &received = it->received;
    using namespace InstanceMessageProtocol;

    // Take no more than the frame announces.
    for (;;) {
        // First the 4-byte header, then header plus announced payload: with a 10-byte payload the
        // target grows from 4 to 14 bytes.
        const qint64 frameSize = received.size() < HeaderSize
            ? HeaderSize
            : HeaderSize + qint64(payloadSize(received.left(HeaderSize)));
        const qint64 wanted = frameSize - received.size();
        if (wanted == 0)
            break;
        const QByteArray chunk = socket->read(wanted);
        if (chunk.isEmpty())
            return; // the rest comes later
        received += chunk;
        // Reads never exceed wanted, so the buffer passes through exactly four bytes once, and the
        // size is checked there before any payload is taken.
        if (received.size() == HeaderSize && payloadSize(received) > MaxMessageBytes) {
            drop(socket, "message too large");
            return;
        }
    }

    // A peer sends one message only; anything beyond the frame breaks the protocol.
    if (socket->bytesAvailable() > 0) {
        drop(socket, "bytes after the message");
        return;
    }
    QString message;
    if (!decode(received.mid(HeaderSize), message)) {
        drop(socket, "message is not UTF-8");
        return;
    }
    acknowledge(socket, message);
}

void InstanceMessageServer::drop(QLocalSocket *socket, const char *reason)
{
    qCWarning(lcServer) << "InstanceMessageServer.cpp: dropping a peer:" << reason;
    forget(socket);
    socket->abort();
    socket->deleteLater();
}

void InstanceMessageServer::forget(QLocalSocket *socket)
{
    // Removes the readyRead and disconnected slots of this object for the socket; the timer's
    // timeout is a separate connection, so the timer is stopped explicitly.
    socket->disconnect(this);
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    if (it->deadline)
        it->deadline->stop();
    m_pending.erase(it);
}

void InstanceMessageServer::acknowledge(QLocalSocket *socket, const QString &message)
{
    // Acknowledge before handing the message on, so a receiver that opens a dialog does not
    // leave the sender waiting into its timeout.
    forget(socket);
    const char ack = InstanceMessageProtocol::Acknowledgement;
    socket->write(&ack, 1);
    // disconnectFromServer closes only after the pending acknowledgement is written, unlike the
    // abort in drop.
    socket->disconnectFromServer();
    emit messageReceived(message);
}
