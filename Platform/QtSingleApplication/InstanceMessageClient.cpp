/*
 * Sends one framed message to a listening instance over a local socket and waits for its one-byte
 * acknowledgement. Connecting, writing and reading share one deadline, so the total wait is
 * bounded by the caller's timeout.
 */
#include "InstanceMessageClient.h"

#include "InstanceMessageProtocol.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <climits>

namespace {

Q_LOGGING_CATEGORY(lcClient, "tintoro.singleapplication.client")

// The running instance takes its lock a moment before it listens; a start in that moment retries.
constexpr qint64 ConnectRetryPause = 20;

// Turns the deadline into a wait for Qt's waitFor calls. A deadline without limit reports -1,
// which those calls take as waiting without limit; an expired one gives 0, and large values are
// capped to int.
int remaining(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX));
}

bool connectWithin(QLocalSocket &socket, const QString &serverName, const QDeadlineTimer &deadline)
{
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(remaining(deadline)))
            return true;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        const qint64 left = deadline.remainingTime();
        // Pauses 20 ms between attempts, or only what is left when less remains; an unlimited
        // deadline keeps retrying until a server answers.
        QThread::msleep(left < 0 ? ConnectRetryPause : qMin(left, ConnectRetryPause));
    }
}

} // namespace

bool InstanceMessageClient::send(const QString &serverName, const QString &message, int timeout)
{
    QByteArray frame;
    if (!InstanceMessageProtocol::encode(message, frame)) {
        qCWarning(lcClient) << "InstanceMessageClient.cpp: message of" << message.size()
                            << "characters is too large to send";
        return false;
    }

    // A negative timeout becomes a deadline that never expires.
    const QDeadlineTimer deadline(timeout < 0 ? qint64(-1) : qint64(timeout));
    QLocalSocket socket;
    if (!connectWithin(socket, serverName, deadline)) {
        qCWarning(lcClient) << "InstanceMessageClient.cpp: cannot reach" << serverName << ":"
                            << socket.errorString();
        return false;
    }

    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining(deadline))) {
            qCWarning(lcClient) << "InstanceMessageClient.cpp: sending failed:"
                                << socket.errorString();
            return false;
        }
    }

    // The answer is a single byte, so any available byte ends the wait.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(remaining(deadline))) {
            qCWarning(lcClient) << "InstanceMessageClient.cpp: no acknowledgement:"
                                << socket.errorString();
            return false;
        }
    }
    char answer = 0;
    const bool acknowledged
        = socket.read(&answer, 1) == 1 && answer == InstanceMessageProtocol::Acknowledgement;
    if (!acknowledged)
        qCWarning(lcClient) << "InstanceMessageClient.cpp: unexpected answer from" << serverName;
    // Closes at once; the server disconnects after acknowledging anyway.
    socket.abort();
    return acknowledged;
}
