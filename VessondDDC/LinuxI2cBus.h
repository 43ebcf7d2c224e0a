#pragma once

#include "IDdcPlatform.h"

#include <string>

// One /dev/i2c-N through i2c-dev: a request becomes one I2C_RDWR transfer of a write and/or a
// read message to the 7-bit form of the request's address (0x6E goes out as 0x37).
class LinuxI2cBus : public II2cBus
{
public:
    // The transfer call; ioctl by default, a recorder in tests.
    using Transfer = int (*)(int fd, unsigned long request, void *data);

    static std::unique_ptr<LinuxI2cBus> open(
        const std::string &devicePath, Transfer transfer = nullptr);
    ~LinuxI2cBus() override;

    int sendRequest(I2CRequest &request) override;
    // The 128-byte E-EDID base block from address 0x50; false when the bus does not give it.
    bool readEdid(std::vector<uint8_t> &edid);

private:
    LinuxI2cBus(int fd, Transfer transfer);

    int m_fd = -1;
    Transfer m_transfer;
};
