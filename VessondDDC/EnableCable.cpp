/*
 * Opens enable cables over USB by vendor and product id and sends them vendor control requests,
 * one command byte per request. On close, each cable is put back into pass-through mode.
 * SweepEnableCables opens, tests and closes cables by index until one fails to open.
 */
#include "EnableCable.h"

#include <cstring>

const uint16_t kEnableCableVendorId = 0;

int OpenEnableCable(IDdcPlatform &platform, EnableCable &cable, int index, uint16_t vendorId)
{
    cable.handle.reset();
    // Vendor 0, the default, never opens a cable, so the sweep then stops at once.
    if (vendorId == 0)
        return -1;
    cable.handle = platform.openUsbDevice(vendorId, kEnableCableProductId, index);
    return cable.handle ? 0 : -1;
}

int CloseEnableCable(EnableCable &cable)
{
    if (cable.handle)
        ECSetUSBPassThroughMode(cable.handle.get());
    cable.handle.reset();
    return 0;
}

int qvSendGetUSBData(
    IUsbControlDevice *handle, const uint8_t *command, int length, uint8_t *reply, int *replyLength)
{
    if (!handle)
        return -1;
    if (length < 2 || length > 6)
        return -1;
    uint8_t answer[8] = {};
    // Each command byte goes out as its own request: the byte as the request, its position as
    // value and command[0] minus i as index. Only the answer to the last request is kept.
    for (int i = 0; i < length; ++i) {
        const int result = handle->controlRequest(0xC2, command[i], static_cast<uint16_t>(i),
            static_cast<uint16_t>(command[0] - i), answer, sizeof answer);
        if (result != 0)
            return result;
    }
    // answer[1] counts the reply bytes after it; capping it at 6 keeps the copy inside answer.
    int n = answer[1];
    if (n > 6)
        n = 6;
    if (reply)
        std::memcpy(reply, answer + 2, static_cast<std::size_t>(n));
    if (replyLength)
        *replyLength = n;
    return 0;
}

int ecTest(IUsbControlDevice *handle, uint16_t value)
{
    const uint8_t command[4]
        = {0x03, 0x0A, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    uint8_t reply[6];
    int replyLength = 0;
    // The exchange's result is dropped; the test always reports 0.
    qvSendGetUSBData(handle, command, 4, reply, &replyLength);
    return 0;
}

int ECSetUSBPassThroughMode(IUsbControlDevice *handle)
{
    const uint8_t command[4] = {0x03, 0x0A, 0x00, 0xFF};
    uint8_t reply[6];
    int replyLength = 0;
    return qvSendGetUSBData(handle, command, 4, reply, &replyLength);
}

int SweepEnableCables(IDdcPlatform &platform, uint16_t vendorId)
{
    int swept = 0;
    for (int index = 0; index < kMaxEnableCables; ++index) {
        EnableCable cable;
        // Indexes run from 0 upwards, and the first one that does not open ends the sweep.
        if (OpenEnableCable(platform, cable, index, vendorId) != 0)
            break;
        ecTest(cable.handle.get(), 0);
        CloseEnableCable(cable);
        ++swept;
    }
    return swept;
}
