#pragma once

#include <QString>

// Hands one message to the running instance and waits for its acknowledgement.
class InstanceMessageClient
{
public:
    // True once the receiver acknowledged the whole message. Connecting, writing and waiting for
    // the acknowledgement together take at most `timeout` milliseconds (negative: no limit).
    static bool send(const QString &serverName, const QString &message, int timeout);
};
