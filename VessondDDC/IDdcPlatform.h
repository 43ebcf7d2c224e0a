#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the DDC library needs of the operating system: the active displays with their place on
// the desktop and their E-EDID, the I2C bus behind each display, USB devices for the enable-cable
// sweep, and a clock to sleep the waits of the DDC/CI exchanges on. One backend talks to the
// machine (i2c-dev, sysfs), the other to the simulated world.

enum : int {
    kI2CNoTransactionType = 0,
    kI2CSimpleTransactionType = 1,
};

// One I2C request: an optional write, then an optional read, each to an 8-bit device address.
struct I2CRequest
{
    int sendTransactionType = kI2CNoTransactionType;
    uint8_t sendAddress = 0;
    const uint8_t *sendBuffer = nullptr;
    uint32_t sendBytes = 0;
    int replyTransactionType = kI2CNoTransactionType;
    uint8_t replyAddress = 0;
    uint8_t *replyBuffer = nullptr;
    uint32_t replyBytes = 0;
    int result = 0; // negative when the transaction failed on the bus
};

class II2cBus
{
public:
    virtual ~II2cBus() = default;
    // 0 when the request could be issued; the request's `result` tells how it went on the bus.
    virtual int sendRequest(I2CRequest &request) = 0;
};

// A USB device opened for vendor control requests (the enable cable).
class IUsbControlDevice
{
public:
    virtual ~IUsbControlDevice() = default;
    // A device-to-host vendor request; 0 or a negative error.
    virtual int controlRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
        uint8_t *data, uint16_t length)
        = 0;
};

class IDdcClock
{
public:
    virtual ~IDdcClock() = default;
    virtual void sleepMicroseconds(unsigned long microseconds) = 0;
};

struct DdcDisplay
{
    uint32_t displayId = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> edid; // as the system reports it; empty when it has none
    std::string adapterName; // the graphics output the display hangs on
    // What the program's display list calls the display: its X output ("DP-1"), or the
    // simulated display's key. With the E-EDID it tells the program's display from the others.
    std::string outputName;
};

class IDdcPlatform
{
public:
    virtual ~IDdcPlatform() = default;
    virtual std::vector<DdcDisplay> activeDisplays() = 0;
    // The DDC/CI bus of a display, or null when it has none.
    virtual std::unique_ptr<II2cBus> openBus(uint32_t displayId) = 0;
    // The `index`-th USB device with these ids, or null.
    virtual std::unique_ptr<IUsbControlDevice> openUsbDevice(
        uint16_t vendorId, uint16_t productId, int index)
        = 0;
    virtual IDdcClock &clock() = 0;
};

// The platform the library works on: set by the library's start (from TINTORO_PLATFORM) or by a
// test. Not owned.
IDdcPlatform *currentDdcPlatform();
void setCurrentDdcPlatform(IDdcPlatform *platform);
// Sleeps on the current platform's clock (not at all without a platform).
void ddcSleepMilliseconds(unsigned long milliseconds);

// Asked from any thread: the run in the library stops at its next step. The DDC/CI waits
// between messages stay whole (the monitor needs them); only the settle waits are cut short.
// 0 runs as usual; 1 ends a run at its next step; 2 also fails every request to a monitor, for
// a program that ends and cannot wait for a slow one.
void setDdcStopRequested(int level);
// A write the program refused ends the run under way as a stop does (the caller's thread only,
// set and cleared by the run itself); ddcStopRequested() is then true too.
void setDdcRunRefused(bool refused);
bool ddcRunRefused();
bool ddcStopRequested();
bool ddcHaltRequested();
// A wait for the panel to settle after a control changed: ends early when a stop is asked for.
void ddcSettleMilliseconds(unsigned long milliseconds);
