#pragma once

#include "IDdcPlatform.h"

#include <cstdint>
#include <memory>

// The enable cable: a USB-to-I2C adapter a monitor can be wired through. The library never
// drives a monitor through it; at every inventory it only sweeps the attached cables so that
// none is left in I2C pass-through mode by an earlier run.

// The cable's USB vendor id. 0 (no vendor known) matches no device.
extern const uint16_t kEnableCableVendorId;
enum : uint16_t { kEnableCableProductId = 5 };
enum { kMaxEnableCables = 8 };

struct EnableCable
{
    std::unique_ptr<IUsbControlDevice> handle;
};

int OpenEnableCable(IDdcPlatform &platform, EnableCable &cable, int index,
    uint16_t vendorId = kEnableCableVendorId);
int CloseEnableCable(EnableCable &cable);
int ecTest(IUsbControlDevice *handle, uint16_t value);
int ECSetUSBPassThroughMode(IUsbControlDevice *handle);
// One cable exchange: byte 0 of `command` counts the bytes after it; 2..6 bytes.
int qvSendGetUSBData(IUsbControlDevice *handle, const uint8_t *command, int length, uint8_t *reply,
    int *replyLength);
// Opens every attached cable in turn, tests it and closes it. Returns how many were swept.
int SweepEnableCables(IDdcPlatform &platform, uint16_t vendorId = kEnableCableVendorId);
