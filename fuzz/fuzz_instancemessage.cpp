// The single-instance protocol: the bytes a later instance (or any process of the same user)
// sends arrive at a listening message server over a real local socket, then the sender closes.
#include "FuzzScratch.h"
#include "InstanceMessageServer.h"

#include <QCoreApplication>
#include <QLocalSocket>

namespace {
constexpr int kAnswerRounds = 20;
constexpr int kCloseRounds = 3;
// Only how long a socket call may block when the peer has nothing to say; a well-behaved
// exchange ends long before.
constexpr int kSocketWaitMs = 5;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    if (FuzzScratch::folder().isEmpty())
        return 0;
    // In the scratch folder, which goes at the end with the socket in it.
    static const QString name = FuzzScratch::folder() + QStringLiteral("/instance");
    static InstanceMessageServer *server = [] {
        auto *s = new InstanceMessageServer(QCoreApplication::instance());
        s->listen(name);
        return s;
    }();
    if (!server->isListening())
        return 0;

    QLocalSocket peer;
    peer.connectToServer(name);
    if (!peer.waitForConnected(1000))
        return 0;
    peer.write(reinterpret_cast<const char *>(data), qint64(size));
    peer.flush();
    // A whole frame, good or bad, ends with the server closing the connection; for anything
    // else the sender gives up after a while, and the server drops what it held.
    for (int round = 0; round < kAnswerRounds && peer.state() != QLocalSocket::UnconnectedState;
         ++round) {
        QCoreApplication::processEvents();
        peer.waitForReadyRead(kSocketWaitMs);
    }
    peer.disconnectFromServer();
    for (int round = 0; round < kCloseRounds; ++round) {
        QCoreApplication::processEvents();
        peer.waitForDisconnected(kSocketWaitMs);
    }
    return 0;
}
