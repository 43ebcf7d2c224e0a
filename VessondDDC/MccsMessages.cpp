#include "MccsMessages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool matchesAt(const char *text, int length, int position, const char *keyword)
{
    for (int i = 0; keyword[i]; ++i) {
        if (position + i >= length)
            return false;
        if (std::tolower(static_cast<unsigned char>(text[position + i]))
            != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    }
    return true;
}

// Case-insensitive search from position 0 on, while length - position stays above `bound`.
int findKeyword(const char *text, int length, const char *keyword, int bound)
{
    for (int position = 0; position == 0 || length - position > bound; ++position) {
        if (matchesAt(text, length, position, keyword))
            return position;
        if (length - position <= bound)
            break;
    }
    return -1;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

uint8_t ChkSum(uint8_t *buffer, int count)
{
    uint8_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum ^= buffer[i];
    buffer[count] = sum;
    return sum;
}

bool ReplyChecksumValid(const uint8_t *reply, int available)
{
    if (available < 3)
        return false;
    const int n = reply[1] & 0x7F;
    if (n + 3 > available)
        return false;
    uint8_t sum = kDdcReplyChecksumSeed;
    for (int i = 0; i < n + 2; ++i)
        sum ^= reply[i];
    return sum == reply[n + 2];
}

bool CapabilitiesListCode(const MonitorCapabilities &capabilities, int code)
{
    const int count = std::clamp<int>(capabilities.vcpCount, 0,
        static_cast<int>(sizeof capabilities.vcpCodes / sizeof capabilities.vcpCodes[0]));
    const uint16_t *codes = capabilities.vcpCodes;
    return std::find(codes, codes + count, static_cast<uint16_t>(code)) != codes + count;
}

bool VcpCodeWriteOnly(int code)
{
    switch (code) {
    case 0x01: // degauss
    case 0x04: // restore factory defaults
    case 0x05: // restore factory luminance and contrast
    case 0x06: // restore factory geometry
    case 0x08: // restore factory colour defaults
    case 0x0A: // restore factory TV defaults
    case 0xB0: // store or restore the settings
        return true;
    default:
        return false;
    }
}

int GetToken(const char **cursor, const char *end, int *number)
{
    const char *p = *cursor;
    if (p >= end)
        return 0;
    const char c = *p;
    *cursor = p + 1;
    if (c == ')')
        return 3;
    if (c == '(')
        return 2;
    if (c == ' ' || c == '\t')
        return 1;
    if (!std::isalnum(static_cast<unsigned char>(c)))
        return 0;
    if (p + 1 < end && std::isalnum(static_cast<unsigned char>(p[1]))) {
        *cursor = p + 2;
        const int high = hexDigit(c);
        const int low = hexDigit(p[1]);
        if (high >= 0 && low >= 0)
            *number = high * 16 + low;
        return 4;
    }
    if (hexDigit(c) >= 0)
        *number = hexDigit(c);
    return 4;
}

int ParseCapabilities(const char *text, int length, MonitorCapabilities *record)
{
    if (!text || !record || length <= 0 || text[length - 1] != '\0')
        return -1;

    const int cmds = findKeyword(text, length, "cmds(", 5);
    if (cmds >= 0) {
        const int listStart = cmds + 5;
        const char *close
            = static_cast<const char *>(std::memchr(text + listStart, ')', length - listStart));
        const int listLength = close ? static_cast<int>(close - (text + listStart)) : 0;
        int consumed = 0;
        int count = 0;
        while (consumed < listLength) {
            while (consumed < listLength && text[listStart + consumed] == ' ')
                ++consumed;
            if (consumed + 2 > listLength)
                break;
            const int high = hexDigit(text[listStart + consumed]);
            const int low = hexDigit(text[listStart + consumed + 1]);
            consumed += 2;
            if (count < 128)
                record->commands[count++]
                    = static_cast<uint16_t>((high < 0 ? 0 : high) * 16 + (low < 0 ? 0 : low));
        }
        record->commandCount = static_cast<int16_t>(count);
    }

    const int vcp = findKeyword(text, length, "vcp(", 4);
    if (vcp < 0)
        return -1;
    const int open = vcp + 3;
    int level = 1;
    int close = -1;
    for (int i = open + 1; i < length && i <= open + (length - vcp) + 1; ++i) {
        if (text[i] == '(')
            ++level;
        else if (text[i] == ')' && --level == 0) {
            close = i;
            break;
        }
    }
    if (close < 0)
        return -1;

    record->colourPresetCount = 0;
    int vcpCount = 0;
    int lastCode = -1;
    level = 0;
    const char *cursor = text + open;
    const char *end = text + close;
    while (cursor < end) {
        int number = -1;
        switch (GetToken(&cursor, end, &number)) {
        case 2:
            ++level;
            break;
        case 3:
            --level;
            break;
        case 4:
            if (number < 0)
                break;
            if (level == 1) {
                if (vcpCount < 128)
                    record->vcpCodes[vcpCount++] = static_cast<uint16_t>(number);
                lastCode = number;
            } else if (level == 2 && lastCode == 0x14 && record->colourPresetCount < 20) {
                record->colourPresetValues[record->colourPresetCount++]
                    = static_cast<uint16_t>(number);
            }
            break;
        default:
            break;
        }
    }
    record->vcpCount = static_cast<int16_t>(vcpCount);

    int nameStart = findKeyword(text, length, "vcpname(", 4);
    if (nameStart < 0)
        nameStart = vcp;
    int from = nameStart + 8;
    std::size_t copied = 0;
    while (from < length - 1 && text[from] && copied + 1 < sizeof record->nameText)
        record->nameText[copied++] = text[from++];
    record->nameText[copied] = '\0';

    record->mccsVersion = -1.0f;
    const int version = findKeyword(text, length, "mccs_ver(", 4);
    if (version >= 0 && version + 9 < length)
        record->mccsVersion = std::strtof(text + version + 9, nullptr);
    return 0;
}
