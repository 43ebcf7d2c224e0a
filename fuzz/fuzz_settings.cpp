// The settings stores (Qt's INI format): the program's settings and the device records kept in
// the same store, each read as the program reads them.
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "FuzzScratch.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The file's folder is created first, then the whole file is replaced by the input; if it cannot
// be opened, the file keeps its previous contents.
void writeStore(const QString &path, const uint8_t *data, size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process: the config home is set before the application is created, so settings
    // paths that follow XDG_CONFIG_HOME fall under the scratch folder.
    static const bool ready = [] {
        qputenv("XDG_CONFIG_HOME",
            QDir(FuzzScratch::folder()).filePath(QStringLiteral("config")).toUtf8());
        FuzzScratch::ensureApplication();
        return true;
    }();
    Q_UNUSED(ready);
    // The same bytes become both the program's store and the family store, each found through its
    // own file name.
    writeStore(SettingsStore::open()->fileName(), data, size);
    writeStore(SettingsStore::openFamily()->fileName(), data, size);

    // Each getter reads and converts whatever the freshly written stores hold; every result is
    // discarded.
    BroltSettings settings;
    settings.isNoDeviceIgnored();
    settings.isNoTESSOM2Connected();
    settings.isTESSOM2DemoMode();
    settings.isDataGenerationSkipped();
    settings.isCmykPrinterProfilingAllowed();
    settings.getMaxDeltaEBetweenPatches();
    settings.getMaxDeltaEVerificationPrint();
    settings.getMaxDeltaEVerificationDisplay();
    settings.getDisplayDelta();
    settings.getProjectorAlignmentMaxDeltaE();
    settings.getProjectorWhitePointLightness();
    settings.getHostValue();
    settings.isUsingBroltDevice();
    settings.isProjectorProfilingAllowed();
    settings.isPhotoEnabled();
    settings.isVersion2PrinterProfile();
    settings.isVersion2DisplayProfile();
    settings.getGamma();
    settings.getDeltaForPuckOffScreen();
    settings.isTargetLuminosityEnabled();
    settings.getUpdateURL();
    settings.getCalibrationMatrixURL();
    settings.isCalibrationMatrixDownloaded();
    settings.getSettleTime();
    settings.getContrastRatio();

    // The manager owns its writer.
    DeviceProfileRecordManager records(new DeviceProfileRecordWriter);
    records.getWelcomeScreenSettings();
    records.getDisplayProfileNames();
    records.getDisplayWithExpiredProfilesNames();
    records.getPrinterProfileNames();
    // The display names come from the input itself; for each one, its record is fetched with an
    // empty third argument, and its ambient mode and period are read.
    for (const QString &display : records.getDisplayNames()) {
        records.getDeviceProfileRecord(DeviceTypeDisplay, display, QString());
        records.getAmbientMonitoringMode(display);
        records.getAmbientMonitoringPeriod(display);
    }
    return 0;
}
