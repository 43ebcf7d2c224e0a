// A monitor's definition file and the alias file beside it: the input is both, so an alias can
// rename the monitor and the renamed monitor's definition file is read.
#include "DdcFuzzSupport.h"

#include <CMacDDCCIController.h>
#include <CVesaMonitor.h>

#include <QFile>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    QDir definitions(DdcFuzz::useScratchFolders());
    for (const QString &file : definitions.entryList(QDir::Files))
        definitions.remove(file);
    {
        QFile aliases(definitions.filePath(QStringLiteral("Aliases.txt")));
        if (!aliases.open(QIODevice::WriteOnly))
            return 0;
        aliases.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    CVesaMonitor monitor;
    monitor.SetController(new CMacDDCCIController(nullptr));
    const std::vector<char> edid = DdcFuzz::monitorEdid();
    monitor.SetEDIDExternally(edid.data());
    char fileName[2048];
    monitor.BuildMDFFileNameFromEDID(fileName, sizeof fileName);
    // Whatever the aliases say, the definition file lies in its folder.
    if (std::strchr(fileName, '/') || fileName[0] == '.')
        std::abort();
    QFile definition(definitions.filePath(QString::fromLocal8Bit(fileName)));
    if (definition.open(QIODevice::WriteOnly)) {
        definition.write(reinterpret_cast<const char *>(data), qint64(size));
        definition.close();
        monitor.ProcessMonitorProfileFile();
    }
    return 0;
}
