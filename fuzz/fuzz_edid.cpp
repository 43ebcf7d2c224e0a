// E-EDID blocks as displays report them: the colour library's reading and the display list's
// monitor name.
#include "Edid.h"
#include "FuzzScratch.h"
#include "LinuxDisplayList.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QByteArray edid(reinterpret_cast<const char *>(data), int(size));
    Edid::Info info;
    Edid::parse(edid, info);
    LinuxDisplayList::monitorName(edid);
    return 0;
}
