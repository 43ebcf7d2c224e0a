// The update feed: an appcast from the network, parsed and its newest release picked.
#include "Appcast.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray feed(reinterpret_cast<const char *>(data), int(size));
    Appcast appcast;
    QString error;
    if (!appcast.parse(feed, &error))
        return 0;
    if (const AppcastItem *newest = appcast.newestItem())
        Appcast::compareVersions(newest->version, QStringLiteral("1.0.3"));
    return 0;
}
