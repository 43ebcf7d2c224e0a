#pragma once

// What the DDC library's fuzz targets share: a bus that answers from the input, a platform with
// one display on it, a patch display and an instrument that read plausible light, the library's
// folders in the scratch folder, and a monitor's E-EDID.
#include "FuzzScratch.h"

#include <CCalTargetDisplayBase.h>
#include <CGenericCalibrator.h>
#include <IDdcPlatform.h>
#include <VirtualClock.h>

#include <QDir>

#include <algorithm>
#include <cstring>
#include <vector>

namespace DdcFuzz {

// Answers every read with the next piece of the input: a length byte, then that many bytes.
class StreamBus : public II2cBus
{
public:
    StreamBus(const uint8_t *&data, size_t &size)
        : m_data(data)
        , m_size(size)
    { }

    int sendRequest(I2CRequest &request) override
    {
        if (request.replyTransactionType != kI2CSimpleTransactionType || !request.replyBuffer)
            return 0;
        std::fill(request.replyBuffer, request.replyBuffer + request.replyBytes, 0);
        if (m_size == 0)
            return 0;
        const size_t length = std::min<size_t>({m_data[0], m_size - 1, request.replyBytes});
        std::memcpy(request.replyBuffer, m_data + 1, length);
        m_data += length + 1;
        m_size -= length + 1;
        return 0;
    }

private:
    const uint8_t *&m_data;
    size_t &m_size;
};

class StreamPlatform : public IDdcPlatform
{
public:
    StreamPlatform(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }
    std::vector<DdcDisplay> activeDisplays() override { return {DdcDisplay()}; }
    std::unique_ptr<II2cBus> openBus(uint32_t) override
    {
        return std::make_unique<StreamBus>(m_data, m_size);
    }
    std::unique_ptr<IUsbControlDevice> openUsbDevice(uint16_t, uint16_t, int) override
    {
        return nullptr;
    }
    IDdcClock &clock() override { return m_clock; }

    // Takes the next `count` bytes of the input (fewer at its end).
    std::vector<uint8_t> take(size_t count)
    {
        count = std::min(count, m_size);
        std::vector<uint8_t> bytes(m_data, m_data + count);
        m_data += count;
        m_size -= count;
        return bytes;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    VirtualClock m_clock;
};

class PatchDisplay : public CCalTargetDisplayBase
{
public:
    bool DisplayPatchColor(bool) override { return true; }
    bool DisplayBlackBackground(bool) override { return false; }
    bool BuildTargetValues(double) override { return false; }
};

// Light of an sRGB-like panel of 100 cd/m2 for the patch shown.
class Instrument : public CGenericCalibrator
{
public:
    explicit Instrument(const PatchDisplay &display)
        : m_display(display)
    { }
    int InitializeCalibrator(void *) override { return 1; }
    int CloseCalibrator() override { return 1; }
    int AutoAttach() override { return 1; }
    int AddExisting(void *) override { return 1; }
    int MeasureYxy(dYxy *reading, short) override
    {
        const double r = m_display.m_sPatchRed / 255.0;
        const double g = m_display.m_sPatchGreen / 255.0;
        const double b = m_display.m_sPatchBlue / 255.0;
        const double X = 41.2 * r + 35.8 * g + 18.0 * b + 0.1;
        const double Y = 21.3 * r + 71.5 * g + 7.2 * b + 0.1;
        const double Z = 1.9 * r + 11.9 * g + 95.0 * b + 0.1;
        *reading = dYxy {Y, X / (X + Y + Z), Y / (X + Y + Z)};
        return 1;
    }
    int SupportsTechnology(CAL_DISPLAY_TECHNOLOGY) override { return 1; }
    int SetDisplayTechnologyType(CAL_DISPLAY_TECHNOLOGY) override { return 1; }
    int GetRGBfromYxy(dYxy *, dRGB *) override { return 0; }
    int GetRGB2XYZmatrix(double *) override { return 0; }
    int GetCalibratorType() override { return 0; }

private:
    const PatchDisplay &m_display;
};

// The library's data folder and the definition files in the scratch folder, so that no input
// reads or writes the user's files.
inline QString useScratchFolders()
{
    const QString folder = FuzzScratch::folder();
    static const bool set = [&] {
        qputenv("HOME", folder.toLocal8Bit());
        qputenv("XDG_DATA_HOME", QDir(folder).filePath(QStringLiteral("share")).toLocal8Bit());
        qputenv("TMPDIR", folder.toLocal8Bit());
        qputenv("DDC_FUZZ_DEFINITIONS",
            QDir(folder).filePath(QStringLiteral("definitions/x")).toLocal8Bit());
        qputenv("ProductDataHome", "DDC_FUZZ_DEFINITIONS");
        return QDir(folder).mkpath(QStringLiteral("definitions"));
    }();
    (void)set;
    return QDir(folder).filePath(QStringLiteral("definitions"));
}

// An E-EDID 1.3 of the monitor "FUZZ MON", serial number "FZ1", in a 256-byte buffer.
inline std::vector<char> monitorEdid()
{
    std::vector<char> edid(256, 0);
    const unsigned char head[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x31, 0xB8, 0x18,
        0x24, 0x01, 0x00, 0x00, 0x00, 0x0E, 0x22, 0x01, 0x03, 0x80, 0x34, 0x20, 0x78};
    std::memcpy(edid.data(), head, sizeof head);
    const char name[] = "\0\0\0\xFC\0FUZZ MON\n    ";
    const char serial[] = "\0\0\0\xFF\0FZ1\n         ";
    std::memcpy(edid.data() + 72, name, 18);
    std::memcpy(edid.data() + 90, serial, 18);
    return edid;
}

} // namespace DdcFuzz
