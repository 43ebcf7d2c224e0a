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
#include <set>

namespace {

// Every control reads 50 of 100, so that pre-calibration goes on to set what the record names;
// it may set only the controls it drives (the preset, the colour reset, luminance, and the
// controls it puts back), whatever the record says.
class WatchedMonitor : public CVesaMonitor
{
public:
    int GetControlVal(DMC_CONTROL, uint16_t *current, uint16_t *maximum) override
    {
        *current = 50;
        *maximum = 100;
        return 1;
    }
    int SetControlVal(DMC_CONTROL code, uint16_t) override
    {
        const std::set<int> driven {
            0x08, 0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70};
        if (!driven.count(code))
            std::abort();
        return 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    DdcFuzz::useScratchFolders();
    WatchedMonitor monitor;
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
