#include "MccsMessages.h"

#include "DdcDecimals.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One parenthesised group of a capabilities string with the name before it: "vcp(...)".
struct Group
{
    const char *name;
    int nameLength;
    const char *open; // its '('
    const char *close; // its ')'; null when it never closes
};

// The named groups at the string's top level, in order: those outside any parentheses, and those
// directly inside an unnamed group round them all, as most monitors wrap the string. A group's
// own contents, model(...) included, never count as the top level.
std::vector<Group> topLevelGroups(const char *text, const char *end)
{
    struct Open
    {
        bool named;
        int group; // its index among the top-level groups, -1 when it is none
    };
    std::vector<Group> groups;
    std::vector<Open> open;
    const char *word = nullptr;
    int wordLength = 0;
    for (const char *cursor = text; cursor < end;) {
        const char *from = cursor;
        switch (GetToken(&cursor, end)) {
        case 4:
            word = from;
            wordLength = static_cast<int>(cursor - from);
            break;
        case 1:
            break;
        case 2: {
            const bool named = wordLength > 0;
            const bool top = open.empty() || (open.size() == 1 && !open.front().named);
            int index = -1;
            if (named && top) {
                index = static_cast<int>(groups.size());
                groups.push_back(Group {word, wordLength, from, nullptr});
            }
            open.push_back(Open {named, index});
            wordLength = 0;
            break;
        }
        case 3:
            if (!open.empty()) {
                if (open.back().group >= 0)
                    groups[static_cast<std::size_t>(open.back().group)].close = from;
                open.pop_back();
            }
            wordLength = 0;
            break;
        default:
            wordLength = 0;
            break;
        }
    }
    return groups;
}

// The first top-level group of that name, in any case; null when there is none.
const Group *findGroup(const std::vector<Group> &groups, const char *name)
{
    const int length = static_cast<int>(std::strlen(name));
    for (const Group &group : groups) {
        if (group.nameLength != length)
            continue;
        int i = 0;
        while (i < length
            && std::tolower(static_cast<unsigned char>(group.name[i]))
                == std::tolower(static_cast<unsigned char>(name[i])))
            ++i;
        if (i == length)
            return &group;
    }
    return nullptr;
}

// Calls `take(depth, code)` for each code in a group's list, depth 1 for the list itself and 2
// for the values in parentheses after one of its codes. A code is two hexadecimal digits; some
// monitors run several together. A word of another length or with another character is no code
// and is never read as one: `take(depth, -1)` marks where it stood.
template<typename Take> void readCodes(const Group &group, Take take)
{
    int depth = 1;
    for (const char *cursor = group.open + 1; cursor < group.close;) {
        const char *from = cursor;
        switch (GetToken(&cursor, group.close)) {
        case 2:
            ++depth;
            break;
        case 3:
            --depth;
            break;
        case 4: {
            const int length = static_cast<int>(cursor - from);
            bool hex = length % 2 == 0;
            for (int i = 0; i < length && hex; ++i)
                hex = hexDigit(from[i]) >= 0;
            if (!hex) {
                take(depth, -1);
                break;
            }
            for (int i = 0; i < length; i += 2)
                take(depth, hexDigit(from[i]) * 16 + hexDigit(from[i + 1]));
            break;
        }
        default:
            break;
        }
    }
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

int GetToken(const char **cursor, const char *end)
{
    const char *p = *cursor;
    if (p >= end)
        return 0;
    const unsigned char c = static_cast<unsigned char>(*p);
    *cursor = p + 1;
    if (c == ')')
        return 3;
    if (c == '(')
        return 2;
    if (std::isspace(c))
        return 1;
    if (!std::isalnum(c) && c != '_')
        return 0;
    while (*cursor < end && (std::isalnum(static_cast<unsigned char>(**cursor)) || **cursor == '_'))
        ++*cursor;
    return 4;
}

int ParseCapabilities(const char *text, int length, MonitorCapabilities *record)
{
    if (!text || !record || length <= 0 || text[length - 1] != '\0')
        return -1;
    const char *end = text + std::strlen(text);
    const std::vector<Group> groups = topLevelGroups(text, end);

    const Group *cmds = findGroup(groups, "cmds");
    if (cmds && cmds->close) {
        int count = 0;
        readCodes(*cmds, [&](int depth, int code) {
            if (depth == 1 && code >= 0 && count < 128)
                record->commands[count++] = static_cast<uint16_t>(code);
        });
        record->commandCount = static_cast<int16_t>(count);
    }

    const Group *vcp = findGroup(groups, "vcp");
    if (!vcp || !vcp->close)
        return -1;
    record->colourPresetCount = 0;
    int vcpCount = 0;
    int lastCode = -1;
    readCodes(*vcp, [&](int depth, int code) {
        if (depth == 1) {
            if (code >= 0 && vcpCount < 128)
                record->vcpCodes[vcpCount++] = static_cast<uint16_t>(code);
            // Values after a word that is no code belong to no code.
            lastCode = code;
        } else if (depth == 2 && code >= 0 && lastCode == 0x14 && record->colourPresetCount < 20) {
            record->colourPresetValues[record->colourPresetCount++] = static_cast<uint16_t>(code);
        }
    });
    record->vcpCount = static_cast<int16_t>(vcpCount);

    const Group *name = findGroup(groups, "vcpname");
    const char *nameStart = name && name->close ? name->name : vcp->name;
    std::ptrdiff_t from = nameStart - text + 8;
    std::size_t copied = 0;
    while (from < end - text && copied + 1 < sizeof record->nameText)
        record->nameText[copied++] = text[from++];
    record->nameText[copied] = '\0';

    record->mccsVersion = -1.0f;
    const Group *version = findGroup(groups, "mccs_ver");
    if (version && version->close)
        record->mccsVersion = DdcStrtof(version->open + 1, nullptr);
    return 0;
}
