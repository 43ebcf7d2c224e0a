#pragma once

#include "MccsTypes.h"

// The DDC/CI frames and the MCCS capabilities string.

enum : uint8_t {
    kDdcMonitorAddress = 0x6E, // the monitor's 8-bit I2C address
    kDdcHostAddress = 0x51, // the host's source address in a request
    kDdcReplyChecksumSeed = 0x50, // the host's address as a reply's checksum counts it
    kMccsGetVcpReply = 0x02,
    kMccsUnsupportedCode = 0x01, // a Get VCP reply's result code: the monitor lacks the control
    kMccsCapabilitiesReply = 0xE3,
};

// XOR of bytes 0..count-1, stored into byte `count`; returns it.
uint8_t ChkSum(uint8_t *buffer, int count);

// A reply as it comes off the bus (byte 0 the monitor's source byte, byte 1 the length byte,
// then the payload and the checksum) is whole and carries DDC/CI's checksum, with 0x50 in it.
// `available` is how many bytes the buffer holds.
bool ReplyChecksumValid(const uint8_t *reply, int available);

// Parses a capabilities string of `length` bytes whose last byte is 0. Only its top-level groups
// count (those outside parentheses, or inside one unnamed pair round the whole string), so a
// "vcp(" inside model(...) lists nothing. 0, or -1 when the text is not terminated or has no
// top-level "vcp(" list that closes.
int ParseCapabilities(const char *text, int length, MonitorCapabilities *record);

// Whether the parsed capabilities list `code` among the monitor's VCP codes.
bool CapabilitiesListCode(const MonitorCapabilities &capabilities, int code);

// Whether `code` is an MCCS command that is only ever written (degauss, the factory restores,
// the settings store): a monitor has no value of it to read back.
bool VcpCodeWriteOnly(int code);

// One token of a capabilities string, the cursor moved past it: 0 another character, 1 a blank
// (space, tab, line end), 2 '(', 3 ')', 4 a word: a run of letters, digits and '_'.
int GetToken(const char **cursor, const char *end);
