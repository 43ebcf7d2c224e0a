/*
 * Speaks DDC/CI to one display over the I2C bus the platform opens for its display id; OpenDevice
 * must succeed before anything else reaches the bus. Every exchange is a framed write through
 * SendI2CMessage and a wait, and for reads also a reply through GetAB_I2CMessage. VCP reads are
 * built in layers: one exchange (LoGetVCPFeatureUtil), then the control's offset added
 * (LoGetVCPFeatureEx), then retries (GetVCPFeatureEx). SetVCPFeature writes through
 * SetVCPFeatureUtil and confirms by reading back. GetCapabilities gathers the string fragment by
 * fragment in g_capabilities.
 */
#include "CMacDDCCIController.h"

#include "DataFileLocations.h"
#include "IDdcPlatform.h"
#include "MccsMessages.h"
#include "QvLog.h"

#include <algorithm>
#include <cstring>

namespace {

const unsigned long kGetWaitMs = 60;
const unsigned long kSetWaitMs = 40;
const unsigned long kCapabilitiesWaitMs = 50;
const unsigned long kFirstRetryWaitUs = 15000;
const int kGetAttempts = 5;
const int kSetRounds = 3;
const int kReplyRoom = 128;

// sys, sub and part split a 32-bit result for the log into its top 6 bits, the 12 below them and
// the low 14; 0x04008005 splits into 1, 2 and 5.
unsigned sys(int code)
{
    return static_cast<unsigned>(code) >> 26;
}
unsigned sub(int code)
{
    return (static_cast<unsigned>(code) >> 14) & 0xFFF;
}
unsigned part(int code)
{
    return static_cast<unsigned>(code) & 0x3FFF;
}

// A Get VCP Feature reply to `code`: whole, DDC/CI's checksum right, the reply opcode and the
// code echoed. A monitor that is busy answers with a null message, which fails here.
bool getReplyValid(const uint8_t *reply, int available, int code)
{
    // The length byte's low seven bits count the bytes after it, up to the checksum. At least 8
    // are needed to cover the result code at 3, the echoed code at 4, and maximum and current at 6
    // to 9.
    const int n = reply[1] & 0x7F;
    return n >= 8 && ReplyChecksumValid(reply, available) && reply[2] == kMccsGetVcpReply
        && reply[4] == code;
}

bool capabilitiesReplyValid(const uint8_t *reply, int available, unsigned offset)
{
    // Three counted bytes hold the opcode and the big-endian offset at 3 and 4, which must equal
    // the offset asked for; text follows from byte 5.
    const int n = reply[1] & 0x7F;
    return n >= 3 && ReplyChecksumValid(reply, available) && reply[2] == kMccsCapabilitiesReply
        && ((reply[3] << 8) | reply[4]) == static_cast<int>(offset);
}

// The gathering area for capabilities strings, shared by every controller; two bytes beyond
// the text's room keep the closing zeros inside it.
char g_capabilities[CMacDDCCIController::kCapabilitiesRoom + 2];

} // namespace

CMacDDCCIController::CMacDDCCIController(IDdcPlatform *platform)
    : CMCCSController(platform)
{ }

CMacDDCCIController::~CMacDDCCIController()
{
    CloseDevice(VESAMonitorContext(), 0);
}

int CMacDDCCIController::OpenDevice(VESAMonitorContext context, short flags)
{
    QvLogMsgFPrintf(QvDiagnosticsFile(), "Attempting to Open DDC/CI connectivity for device\n");
    // The base class goes first; a failure there, or having no platform, leaves the controller
    // closed and m_bus empty.
    if (!CDigitalController::OpenDevice(&context, flags))
        return 0;
    if (!platform())
        return 0;
    std::unique_ptr<II2cBus> bus = platform()->openBus(m_displayId);
    QvLogMsgFPrintf(QvDiagnosticsFile(), "%d I2C interfaces found for service\n", bus ? 1 : 0);
    if (!bus) {
        QvLogMsgFPrintf(QvDiagnosticsFile(), "Could not open DDC Channel\n");
        return 0;
    }
    // m_open is set only once a bus is held, and the VCP and capabilities operations check m_open
    // or m_bus before touching the bus.
    m_bus = std::move(bus);
    m_open = true;
    QvLogMsgFPrintf(QvDiagnosticsFile(), "Opened DDC Channel successfully\n");
    return 1;
}

int CMacDDCCIController::CloseDevice(VESAMonitorContext, short)
{
    if (!m_open)
        return 1;
    m_bus.reset();
    m_open = false;
    return 0;
}

int CMacDDCCIController::SendI2CMessage(VESAMonitorContext *, const uint8_t *message, int length)
{
    if (!m_bus || length < 1 || ddcHaltRequested())
        return -1;
    I2CRequest request;
    request.sendTransactionType = kI2CSimpleTransactionType;
    // The first byte is the destination address and is not sent as data; the remaining length - 1
    // bytes are the payload, so a six-byte Get request sends five.
    request.sendAddress = message[0];
    request.sendBuffer = message + 1;
    request.sendBytes = static_cast<uint32_t>(length - 1);
    request.replyTransactionType = kI2CNoTransactionType;
    request.replyAddress = message[0];
    const int result = m_bus->sendRequest(request);
    if (result != 0) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "Communications Error Sending I2C Message, (kIOReturnSuccess != result): "
            "\nsys:0x%x\nsub:0x%x\ncode:0x%x\n",
            sys(request.result), sub(request.result), part(request.result));
        return -1;
    }
    if (request.result < 0) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "Communications Error Sending I2C Message, (request.result<0) : "
            "\nsys:0x%x\nsub:0x%x\ncode:0x%x\n",
            sys(request.result), sub(request.result), part(request.result));
        return -1;
    }
    return 0;
}

int CMacDDCCIController::GetAB_I2CMessage(
    VESAMonitorContext *, uint8_t *buffer, int room, int *length)
{
    *length = 0;
    if (!m_bus || ddcHaltRequested())
        return -1;
    // The reply is read into a full scratch buffer and only then cut to fit, so the caller's
    // buffer never receives more than room bytes. On entry buffer[0] names the address to read
    // from.
    uint8_t scratch[kReplyRoom] = {};
    I2CRequest request;
    request.sendTransactionType = kI2CNoTransactionType;
    request.replyTransactionType = kI2CSimpleTransactionType;
    request.replyAddress = buffer[0];
    request.replyBuffer = scratch;
    request.replyBytes = kReplyRoom;
    int result = m_bus->sendRequest(request);
    if (result == 0 && request.result < 0)
        result = request.result;
    const int n = scratch[1] & 0x7F;
    // The bytes are copied and *length is set whatever the result, using the reply's length byte
    // plus 4, capped at 128 and room: a count of 8 copies 12 bytes.
    const int count = std::min({n + 4, kReplyRoom, room});
    std::memcpy(buffer, scratch, static_cast<std::size_t>(count));
    *length = count;
    return static_cast<int16_t>(result);
}

int CMacDDCCIController::LoGetVCPFeatureUtil(VESAMonitorContext *context, DMC_CONTROL control,
    uint16_t *maximum, uint16_t *current, short *resultCode)
{
    const char *name = DM_ReturnStringNameFromControl(control);
    const int code = GetMappedControl(control);
    // The request holds the monitor and host addresses, length byte 0x82 (top bit set, two bytes
    // follow), the opcode and the mapped code. The checksum is taken over these five bytes, and
    // six bytes go out.
    uint8_t message[kReplyRoom]
        = {kDdcMonitorAddress, kDdcHostAddress, 0x82, 0x01, static_cast<uint8_t>(code)};
    ChkSum(message, 5);
    const int written = SendI2CMessage(context, message, 6);
    if (written != 0) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "LoGetVCPFeatureUtil(%s): SendI2CMessage failure - err=(%d,0x%x), sMax=%d, "
            "sCurrent=%d, sStatus=%d\n",
            name, written, written, *maximum, *current, *resultCode);
        return -1;
    }
    // There are 60 ms between the request and the read, and again after the read, before the next
    // exchange.
    sleepMilliseconds(kGetWaitMs);
    std::memset(message, 0, sizeof message);
    message[0] = kDdcMonitorAddress;
    int length = 0;
    const int read = GetAB_I2CMessage(context, message, sizeof message, &length);
    if (read != 0) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "GetVCPFeatureUtil(%s): GetAB_I2CMessage failure - err=(%d,0x%x), sMax=%d, "
            "sCurrent=%d, sStatus=%d\n",
            name, read, read, *maximum, *current, *resultCode);
        return -1;
    }
    sleepMilliseconds(kGetWaitMs);
    if (!getReplyValid(message, length, code)) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "GetVCPFeatureUtil(%s): reply rejected (checksum, opcode or code) - length=%d\n", name,
            length);
        return -1;
    }
    // The values are unsigned 16-bit; a current value above the maximum is a bad reply.
    const uint16_t replyMaximum = static_cast<uint16_t>((message[6] << 8) | message[7]);
    const uint16_t replyCurrent = static_cast<uint16_t>((message[8] << 8) | message[9]);
    if (replyCurrent > replyMaximum) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "GetVCPFeatureUtil(%s): reply rejected (current %u above maximum %u)\n", name,
            unsigned(replyCurrent), unsigned(replyMaximum));
        return -1;
    }
    *resultCode = message[3];
    *maximum = replyMaximum;
    *current = replyCurrent;
    QvLogMsgFPrintf(QvDiagnosticsFile(),
        "GetVCPFeatureUtil(%s): GetAB_I2CMessage success - err=(%d,0x%x), sMax=%d, "
        "sCurrent=%d, sStatus=%d\n",
        name, 0, 0, *maximum, *current, *resultCode);
    return 0;
}

int CMacDDCCIController::LoGetVCPFeatureEx(VESAMonitorContext *context, DMC_CONTROL control,
    uint16_t *maximum, uint16_t *current, short *resultCode)
{
    if (!m_open)
        return -1;
    // The offset is added even after a failed read, to whatever the outputs hold, and wraps at 16
    // bits: current 10 and maximum 100 with offset 50 become 60 and 150.
    const int result = LoGetVCPFeatureUtil(context, control, maximum, current, resultCode);
    // The offset moves the value within the 16 bits MCCS carries.
    const int offset = GetDMCOffset(control);
    *current = static_cast<uint16_t>(*current + offset);
    *maximum = static_cast<uint16_t>(*maximum + offset);
    return result;
}

int CMacDDCCIController::GetVCPFeatureEx(VESAMonitorContext context, DMC_CONTROL control,
    uint16_t *maximum, uint16_t *current, short *resultCode)
{
    if (!m_open)
        return -1;
    const char *name = DM_ReturnStringNameFromControl(control);
    unsigned long wait = kFirstRetryWaitUs;
    // There are at most five tries, each followed by a wait that grows by half: 15, 22.5, 33.75,
    // 50.625 and 75.937 ms. The last wait is spent even though no try follows, and a halt request
    // ends the loop early.
    for (int attempt = 0; attempt < kGetAttempts && !ddcHaltRequested(); ++attempt) {
        const int result = LoGetVCPFeatureEx(&context, control, maximum, current, resultCode);
        // current is checked against maximum again because the added offset can wrap one of them
        // past the other.
        if (result == 0 && *current <= *maximum) {
            QvLogMsgFPrintf(QvDiagnosticsFile(),
                "\nGetVCP Feature (%s) Success: Max:%d Current:%d Status:%d \n", name, *maximum,
                *current, *resultCode);
            return 0;
        }
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "GetVCP Feature (%s) Failed(%d), waiting %.1fms...\n", name, attempt, wait / 1000.0);
        sleepMicroseconds(wait);
        wait = static_cast<unsigned long>(wait * 1.5);
    }
    QvLogErrorFPrintf(QvDiagnosticsFile(), "GetFeatureFailed \n\n");
    return -1;
}

int CMacDDCCIController::SetVCPFeatureUtil(
    VESAMonitorContext context, DMC_CONTROL control, uint16_t value)
{
    if (!m_open)
        return -1;
    const char *name = DM_ReturnStringNameFromControl(control);
    // This undoes the offset added on reading: value 60 with offset 50 sends 10, as bytes 0x00
    // 0x0A.
    const uint16_t wire = static_cast<uint16_t>(value - GetDMCOffset(control));
    // Length byte 0x84 (top bit set) counts the four bytes that follow it: the opcode, the code
    // and the value, high byte first.
    uint8_t message[8]
        = {kDdcMonitorAddress, kDdcHostAddress, 0x84, 0x03, static_cast<uint8_t>(control),
            static_cast<uint8_t>(wire >> 8), static_cast<uint8_t>(wire & 0xFF)};
    ChkSum(message, 7);
    const int result = SendI2CMessage(&context, message, 8);
    if (result != 0)
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "SetVCPFeature(%s): SendI2CMessage failure - err=(%d,0x%x), sSetVal=%d,\n", name,
            result, result, value);
    else
        QvLogMsgFPrintf(QvDiagnosticsFile(),
            "SetVCPFeature(%s): SendI2CMessage success - sSetVal=%d,\n", name, value);
    sleepMilliseconds(kSetWaitMs);
    return result;
}

int CMacDDCCIController::SetVCPFeature(
    VESAMonitorContext context, DMC_CONTROL control, uint16_t value)
{
    const char *name = DM_ReturnStringNameFromControl(control);
    // A command such as restoring the colour defaults has no value to read back: it went out
    // or it did not.
    if (VcpCodeWriteOnly(control))
        return SetVCPFeatureUtil(context, control, value);
    // There are up to three rounds of write and read-back, and each read-back may itself take five
    // tries. The first write or read that fails ends the call with -1 at once; only a read
    // returning the written value, offset included, counts as success.
    for (int round = 0; round < kSetRounds && !ddcHaltRequested(); ++round) {
        if (SetVCPFeatureUtil(context, control, value) != 0) {
            QvLogMsgFPrintf(
                QvDiagnosticsFile(), "SetVCPFeature(%s): SetVCPFeatureUtil failure\n", name);
            return -1;
        }
        uint16_t maximum = 0;
        uint16_t current = 0;
        short resultCode = 0;
        if (GetVCPFeatureEx(context, control, &maximum, &current, &resultCode) != 0) {
            QvLogMsgFPrintf(
                QvDiagnosticsFile(), "SetVCPFeature(%s): GetVCPFeatureEx failure\n", name);
            return -1;
        }
        if (current == value)
            return 0;
        QvLogMsgFPrintf(
            QvDiagnosticsFile(), "SetVCPFeature(%s): GetVCPFeatureEx retrying...\n", name);
    }
    QvLogMsgFPrintf(QvDiagnosticsFile(),
        "SetVCPFeature(%s): SetVCPFeatureUtil failure, tried three times...\n", name);
    return -1;
}

int CMacDDCCIController::SupportsDDC(VESAMonitorContext context)
{
    uint16_t maximum = 0;
    uint16_t current = 0;
    short resultCode = 0;
    // A single read of code 0x10, with no retries and no offset. Anything but success gives 4,
    // which the diagnostics report prints as a failed GETRANGE command.
    return LoGetVCPFeatureUtil(&context, 0x10, &maximum, &current, &resultCode) == 0 ? 1 : 4;
}

int CMacDDCCIController::GetCapabilities(
    VESAMonitorContext context, char *text, unsigned short *length)
{
    if (!m_open || !text || !length)
        return -1;
    // room is taken before *length is overwritten; the text must fit there together with its two
    // closing zeros.
    const unsigned room = *length;
    // Nothing of an earlier monitor's string may survive into this one.
    std::memset(g_capabilities, 0, sizeof g_capabilities);
    unsigned offset = 0;
    int fragments = 0;
    bool stopped = false;
    while (offset <= kCapabilitiesRoom && !stopped) {
        uint8_t message[kReplyRoom] = {kDdcMonitorAddress, kDdcHostAddress, 0x83, 0xF3,
            static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF)};
        ChkSum(message, 6);
        const int written = SendI2CMessage(&context, message, 7);
        sleepMilliseconds(kCapabilitiesWaitMs);
        // A failed request ends the call at once, after its wait. The read's own result is not
        // used; the reply's bytes decide whether it is valid.
        if (written < 0)
            return -1;
        std::memset(message, 0, sizeof message);
        message[0] = kDdcMonitorAddress;
        int replyLength = 0;
        GetAB_I2CMessage(&context, message, sizeof message, &replyLength);
        // replyLength is the counted length plus 4, so data is that count less the opcode and the
        // two offset bytes: a count of 35 gives 32 bytes of text.
        const int data = replyLength - 7;
        sleepMilliseconds(kCapabilitiesWaitMs);

        const bool valid = capabilitiesReplyValid(message, replyLength, offset) && data >= 0;
        // The empty final fragment ends the string even after the last fragment allowed.
        if (valid && data == 0) {
            // The text occupies 0..offset-1, and g_capabilities[offset] is still zero from the
            // clearing, so two zeros close the string and count in its length: 96 bytes of text
            // give 98.
            const unsigned total = offset + 2;
            g_capabilities[offset + 1] = '\0';
            if (total > room)
                return -1;
            std::memcpy(text, g_capabilities, total);
            *length = static_cast<unsigned short>(total);
            QvLogErrorFPrintf(QvDiagnosticsFile(), "Got Capabilities String: \n");
            QvLogMsgMemDump(QvDiagnosticsFile(), text, total);
            return 0;
        }
        // Once 51 fragments have been taken, good or damaged, the next non-final reply ends the
        // call.
        if (fragments >= kMaxCapabilityFragments) {
            QvLogErrorFPrintf(
                QvDiagnosticsFile(), "Error Getting Capabilities string - giving up trying\n");
            return -1;
        }
        if (!valid) {
            // A damaged fragment is asked for again; it counts as one taken.
            ++fragments;
            continue;
        }
        // A fragment that would reach the last byte of the 4096 is not copied; for example, offset
        // 4080 with 16 bytes stops the loop, and the failure path below runs.
        if (offset + static_cast<unsigned>(data) > kCapabilitiesRoom - 1) {
            QvLogErrorFPrintf(QvDiagnosticsFile(),
                "Capabilities String obout to overrun: usOffset: %d > %d\n", offset,
                kCapabilitiesRoom);
            stopped = true;
        } else {
            std::memcpy(g_capabilities + offset, message + 5, static_cast<std::size_t>(data));
            offset += static_cast<unsigned>(data);
        }
        ++fragments;
    }
    QvLogErrorFPrintf(QvDiagnosticsFile(),
        "Capabilities String too long to parse: usOffset: %d > %d\n", offset, kCapabilitiesRoom);
    QvLogErrorFPrintf(QvDiagnosticsFile(), "Caps String: \n");
    // The partial text is logged in lines of 40 characters, so 95 bytes print as 40, 40 and 15.
    for (unsigned i = 0; i < offset; i += 40) {
        char line[41] = {};
        std::memcpy(line, g_capabilities + i, std::min(40u, offset - i));
        QvLogErrorFPrintf(QvDiagnosticsFile(), "        [%s]\n", line);
    }
    QvLogErrorFPrintf(QvDiagnosticsFile(), "\n");
    return -1;
}
