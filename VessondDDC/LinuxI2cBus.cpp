/*
 * Wraps an i2c-dev file descriptor. sendRequest turns a request's optional write and read into at
 * most two i2c_msg entries, passed in one I2C_RDWR call. readEdid uses it to fetch the base block.
 * The bus owns the descriptor and closes it, and the transfer function can be swapped for a
 * recorder.
 */
#include "LinuxI2cBus.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int ioctlTransfer(int fd, unsigned long request, void *data)
{
    return ::ioctl(fd, request, data);
}

const uint8_t kEdidAddress = 0xA0; // 0x50 in 7 bits

} // namespace

std::unique_ptr<LinuxI2cBus> LinuxI2cBus::open(const std::string &devicePath, Transfer transfer)
{
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<LinuxI2cBus>(new LinuxI2cBus(fd, transfer ? transfer : ioctlTransfer));
}

LinuxI2cBus::LinuxI2cBus(int fd, Transfer transfer)
    : m_fd(fd)
    , m_transfer(transfer)
{ }

LinuxI2cBus::~LinuxI2cBus()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int LinuxI2cBus::sendRequest(I2CRequest &request)
{
    i2c_msg messages[2];
    int count = 0;
    if (request.sendTransactionType == kI2CSimpleTransactionType) {
        // The 8-bit address drops its read/write bit: 0xA0 goes out as 0x50.
        messages[count].addr = static_cast<__u16>(request.sendAddress >> 1);
        messages[count].flags = 0;
        messages[count].len = static_cast<__u16>(request.sendBytes);
        messages[count].buf = const_cast<__u8 *>(request.sendBuffer);
        ++count;
    }
    if (request.replyTransactionType == kI2CSimpleTransactionType) {
        messages[count].addr = static_cast<__u16>(request.replyAddress >> 1);
        messages[count].flags = I2C_M_RD;
        messages[count].len = static_cast<__u16>(request.replyBytes);
        messages[count].buf = request.replyBuffer;
        ++count;
    }
    // With no message to send, nothing goes on the bus and the request counts as done with result
    // 0.
    request.result = 0;
    if (count == 0)
        return 0;
    i2c_rdwr_ioctl_data data {messages, static_cast<__u32>(count)};
    // A bus failure is stored in `result` as a negative errno, EIO when errno is 0. The return
    // stays 0, so callers must check `result`.
    if (m_transfer(m_fd, I2C_RDWR, &data) < 0)
        request.result = -(errno ? errno : EIO);
    return 0;
}

bool LinuxI2cBus::readEdid(std::vector<uint8_t> &edid)
{
    // Writes offset 0 to the E-EDID address, then reads 128 bytes, in one combined transfer.
    uint8_t offset = 0;
    std::vector<uint8_t> block(128, 0);
    I2CRequest request;
    request.sendTransactionType = kI2CSimpleTransactionType;
    request.sendAddress = kEdidAddress;
    request.sendBuffer = &offset;
    request.sendBytes = 1;
    request.replyTransactionType = kI2CSimpleTransactionType;
    request.replyAddress = kEdidAddress;
    request.replyBuffer = block.data();
    request.replyBytes = static_cast<uint32_t>(block.size());
    if (sendRequest(request) != 0 || request.result < 0)
        return false;
    // The fixed 8-byte E-EDID header; any other start leaves `edid` unchanged and returns false.
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i) {
        if (block[i] != header[i])
            return false;
    }
    edid = block;
    return true;
}
