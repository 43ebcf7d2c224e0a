/*
 * Reads a monitor definition held whole in memory by walking tokens with a cursor. GetToken splits
 * the text into tags and character data. GetTagContents finds the next opening tag of a name and
 * returns the raw text up to its closing tag, and the typed getters convert that text. The
 * caller's cursor moves past the closing tag only on success, so one cursor reads successive
 * elements in order.
 */
#include "CVessondXMLParser.h"

#include "DataFileLocations.h"
#include "DdcDecimals.h"
#include "QvLog.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

int CVessondXMLParser::LoadFromFile(const char *path)
{
    // When the file cannot be opened, both the text and the source are left as they were.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    m_source = path;
    m_text.assign(std::istreambuf_iterator<char>(in), {});
    // The reader stops at the first zero, as it would in a NUL-terminated copy.
    m_text = std::string(m_text.c_str());
    return m_text.empty() ? 0 : 1;
}

int CVessondXMLParser::GetToken(const char *&cursor, std::string &out, int limit) const
{
    const char *p = cursor ? cursor : m_text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    if (!*p) {
        cursor = p;
        return -2;
    }
    if (*p == '<') {
        const char *close = std::strchr(p + 1, '>');
        if (!close) {
            cursor = p + std::strlen(p);
            return -2;
        }
        const std::size_t length = static_cast<std::size_t>(close - (p + 1));
        // An over-long token returns -1 with the cursor not moved, so the caller stops rather than
        // skipping it.
        if (length > static_cast<std::size_t>(limit))
            return -1;
        out.assign(p + 1, length);
        cursor = close + 1;
        // E.g. "</V>" gives "/V" and 1; "<V>" gives "V" and 0.
        return out[0] == '/' ? 1 : 0;
    }
    // Character data runs up to the next '<' or the end, trailing blanks included.
    const char *end = std::strchr(p, '<');
    if (!end)
        end = p + std::strlen(p);
    const std::size_t length = static_cast<std::size_t>(end - p);
    if (length > static_cast<std::size_t>(limit))
        return -1;
    out.assign(p, length);
    cursor = end;
    return 2;
}

int CVessondXMLParser::GetTagContents(const char *&cursor, const char *name, std::string &out) const
{
    const char *p = cursor ? cursor : m_text.c_str();
    std::string token;
    for (;;) {
        const int type = GetToken(p, token, kTokenLimit);
        if (type < 0)
            return -3;
        if (type == 0 && token == name)
            break;
    }
    // Only spaces are skipped here; other leading blanks stay in the contents.
    while (*p == ' ')
        ++p;
    const char *start = p;
    const char *lastEnd = p;
    const std::string closing = std::string("/") + name;
    for (;;) {
        const int type = GetToken(p, token, kTokenLimit);
        if (type < 0)
            return -3;
        if (type == 1 && token == closing)
            break;
        // lastEnd stays at the end of the last token before the closing tag, so blanks before it
        // drop out only after a tag; e.g. "<V> 12 </V>" gives "12 ", and "<V></V>" gives an empty
        // text with 2.
        lastEnd = p;
    }
    out.assign(start, static_cast<std::size_t>(lastEnd - start));
    cursor = p;
    return 2;
}

int CVessondXMLParser::GetStringValue(const char *&cursor, const char *name, std::string &out) const
{
    return GetTagContents(cursor, name, out);
}

int CVessondXMLParser::GetIntegerValue(const char *&cursor, const char *name, int32_t &out) const
{
    std::string text;
    const int result = GetTagContents(cursor, name, text);
    if (result != 2)
        return result;
    // E.g. "0x8000" gives 32768; text with no digits reads as 0 and still returns 2.
    if (text.compare(0, 2, "0x") == 0)
        out = static_cast<int32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
    else
        out = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    return result;
}

int CVessondXMLParser::GetIntegerValue(const char *&cursor, const char *name, int16_t &out) const
{
    int32_t value = 0;
    const int result = GetIntegerValue(cursor, name, value);
    // Keeps the low 16 bits: 70000 becomes 4464.
    if (result == 2)
        out = static_cast<int16_t>(value & 0xFFFF);
    return result;
}

int CVessondXMLParser::GetFloatValue(const char *&cursor, const char *name, float &out) const
{
    std::string text;
    const int result = GetTagContents(cursor, name, text);
    if (result != 2)
        return result;
    if (!DdcParseDecimal(text, out)) {
        QvLogWarnFPrintf(QvDiagnosticsFile(), "%s: <%s> holds \"%s\", not one number: not used\n",
            m_source.empty() ? "Monitor definition" : m_source.c_str(), name, text.c_str());
        return kNotANumber;
    }
    return result;
}
