// A monitor's stored discovery record, as a damaged or hostile file would hold it: read back for
// the monitor it names (the input's E-EDID fingerprint replaced by the monitor's, so that every
// input reaches the checks of its values), then used by pre-calibration and the report.
#include "DdcFuzzSupport.h"

#include <CDDC_CalMethods.h>
#include <CDisplayDDCDescriptor.h>
#include <CVesaMonitor.h>

#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    DdcFuzz::useScratchFolders();
    CVesaMonitor monitor;
    const std::vector<char> edid = DdcFuzz::monitorEdid();
    monitor.SetEDIDExternally(edid.data());

    CDisplayDDCDescriptor descriptor;
    descriptor.m_monitor = &monitor;
    QByteArray record(reinterpret_cast<const char *>(data), int(size));
    const uint64_t fingerprint = descriptor.monitorFingerprint();
    const int at = int(offsetof(DisplayDDCDescriptor, edidFingerprint));
    if (record.size() >= at + int(sizeof fingerprint))
        record.replace(at, int(sizeof fingerprint),
            QByteArray(reinterpret_cast<const char *>(&fingerprint), int(sizeof fingerprint)));
    char path[2048];
    descriptor.GetDDCDiscoveryFilename(path, sizeof path);
    {
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(record);
    }
    DisplayDDCDescriptor stored;
    if (!descriptor.ReadDDCDiscovery(&stored))
        return 0;
    // What pre-calibration takes from an accepted record is within range.
    for (int i = 0; i < stored.presetCount && i < 25; ++i) {
        const double kelvin = stored.presets[i].kelvin;
        if (!std::isfinite(kelvin) || kelvin < 0 || kelvin > 1e9)
            std::abort();
    }
    descriptor.m_record = stored;
    descriptor.PrintDescriptorReport();

    DdcFuzz::PatchDisplay display;
    DdcFuzz::Instrument instrument(display);
    CDDC_CalMethods methods;
    methods.m_descriptor = &descriptor.m_record;
    methods.m_targetDisplay = &display;
    methods.m_calibrator = &instrument;
    methods.m_monitor = &monitor;
    methods.m_xTarget = 0.3127;
    methods.m_yTarget = 0.3290;
    methods.m_luminanceTarget = 120.0;
    methods.DoCalibration();
    methods.SetWhitePointNearestPreset();
    return 0;
}
